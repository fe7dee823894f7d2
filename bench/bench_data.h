// The benchmark's data sets: a note file set, a file library and a talk
// room, written at two sizes by the project's own fixture builders. Every
// byte follows from the item's number alone (no clock, no std::random
// distribution), so a data set is the same on every machine and every run,
// and the small set holds items like those of the large one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zudezuv::bench {

// The kind of text of a data set's notes, titles, descriptions, names and
// talk lines.
enum class Style {
  // ASCII words with a word of hiragana now and then: mostly single bytes.
  ascii,
  // Japanese as boards held it: kanji, hiragana, katakana and full-width
  // symbols, a little half-width katakana and the NEC and IBM rows, with
  // an ASCII word here and there; about four bytes in five are double-byte
  // codes.
  japanese,
};

// How a data set's note file lies in its files.
enum class Board {
  none, // no note file
  // Threads of a base note and one response, laid out one after the other,
  // each listed once. The note index holds at most 32,768 records (record
  // numbers are signed 16-bit): 16,384 such threads fill it.
  pairs,
  // A board that grew for years: threads of one to a few dozen notes and a
  // few of hundreds, each note's text appended where the text file ended
  // when it was written, so that a thread's notes lie among those of the
  // threads written at the same time; record numbers shuffled (records
  // reused as the host freed them), the base-note table in no order of the
  // records'.
  scattered,
  // The notes of `scattered`, the same bytes, listed in the same order,
  // with each thread's records and texts one after the other: the same
  // board in order.
  gathered,
};

// How many of each thing a data set holds, and in what text.
struct Scale {
  std::string_view name;
  // Threads (Board::pairs) or notes in all (scattered, gathered).
  int notes;
  int library_entries; // 0: no library
  int talk_lines;      // 0: no talk room
  Style style = Style::ascii;
  Board board = Board::pairs;
  // Descriptions, the library's one-line descriptions and talk lines of a
  // few bytes to a few dozen (where a host's are mostly), in place of
  // hundreds.
  bool short_texts = false;
  // When not 0, the talk room's lines spread over this many days of the
  // calendar from 1 January 1990, a few dozen to a few hundred a day: a
  // room of several years. Otherwise they follow each other a few seconds
  // apart.
  int talk_days = 0;
};

inline constexpr int notes_per_thread = 2; // a base note and its response (Board::pairs)

inline constexpr Scale small_scale{"small", 128, 1'500, 10'000};
inline constexpr Scale large_scale{"large", 16'384, 1'000'000, 1'000'000};
// Half the large set's items, in Japanese text.
inline constexpr Scale japanese_scale{"japanese", 8'192, 500'000, 500'000, Style::japanese};
// A board that grew for years (as many notes as the large set's board), and
// the same board in order.
inline constexpr Scale scattered_scale{"scattered", 32'768, 0, 0, Style::ascii, Board::scattered};
inline constexpr Scale gathered_scale{"in-order", 32'768, 0, 0, Style::ascii, Board::gathered};
// A library and a talk room whose texts are short, in both kinds of text.
inline constexpr Scale short_scale{"short",      0,           1'000'000, 1'000'000,
                                   Style::ascii, Board::none, true};
inline constexpr Scale short_japanese_scale{"short-japanese", 0,           500'000, 500'000,
                                            Style::japanese,  Board::none, true};
// A host whose talk room holds eight years of days, beside a board and a
// library of a few megabytes.
inline constexpr Scale years_scale{"years",      1'024,        10'000, 400'000,
                                   Style::ascii, Board::pairs, false,  2'922};

// Every data set, in the order make_bench_data writes them; the first is the
// small one (--small).
inline constexpr const Scale* all_scales[] = {
    &small_scale,    &large_scale, &japanese_scale,       &scattered_scale,
    &gathered_scale, &short_scale, &short_japanese_scale, &years_scale};

// Where each data set lies below a size's directory, as the listings take
// them: the note file BENCH, library directory BENCH, talk room 1.
inline constexpr std::string_view note_file_name = "BENCH";
inline constexpr std::string_view bbs_dir = "BBS/";
inline constexpr std::string_view others_dir = "OTHERS/";
inline constexpr std::string_view library_dir = "FILER/BENCH/";
inline constexpr std::string_view talk_dir = "TALK/";
inline constexpr std::string_view talk_room = "1";

// splitmix64: small, fast, and the same everywhere.
struct Random {
  std::uint64_t state;

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::uint32_t below(std::uint32_t n) {
    return static_cast<std::uint32_t>((next() >> 32) * n >> 32);
  }
  int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
};

// The generator of item `index` of stream `stream`.
inline Random random_for(std::uint64_t stream, std::uint64_t index) {
  Random r{stream * 0x100000001B3u ^ index};
  r.next();
  return r;
}

// A file written front to back in large chunks, and synced when finished so
// that no write-back of it runs during the timings.
class ChunkWriter {
public:
  explicit ChunkWriter(const std::filesystem::path& path);
  ~ChunkWriter();
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  void append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= chunk)
      write_out();
  }
  std::uint64_t size() const { return written_ + buffer_.size(); }
  // Writes the rest, syncs and closes the file; throws on failure.
  void finish();

private:
  static constexpr std::size_t chunk = 4 << 20;
  void write_out();

  std::filesystem::path path_;
  int fd_;
  std::uint64_t written_ = 0;
  std::string buffer_;
};

// Appends text of exactly `length` bytes in `style`, in Shift-JIS, never a
// double-byte character cut in two, no CR or LF.
void append_words(std::string& dest, Random& r, std::size_t length, Style style = Style::ascii);

// Appends lines of `shortest` to `longest` bytes, each with its CR LF, up to
// at least `total` bytes in all.
void append_lines(std::string& dest, Random& r, std::size_t total, int shortest, int longest,
                  Style style = Style::ascii);

// A person's name of at most `most` bytes: in `style` ascii one of `names`
// (which the caller picked with `r`), in Japanese two to four kanji.
std::string person_name(Random& r, Style style, std::string_view name, std::size_t most);

// The civil date of `days` after 1 January 1990.
struct CivilDate {
  int year, month, day;
};
CivilDate civil_date(int days);

// The three data sets of one size below `root` (each that the scale has).
void write_notes(const std::filesystem::path& root, const Scale& scale);
void write_library(const std::filesystem::path& root, const Scale& scale);
void write_talk(const std::filesystem::path& root, const Scale& scale);

} // namespace zudezuv::bench
