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

// How many of each thing a data set holds, and in what text.
struct Scale {
  std::string_view name;
  // Threads of a base note and one response, laid out one after the
  // other, each listed once. The note index holds at most 32,768 records
  // (record numbers are signed 16-bit): 16,384 such threads fill it.
  int note_threads;
  int library_entries;
  int talk_lines;
  Style style = Style::ascii;
};

inline constexpr int notes_per_thread = 2; // a base note and its response

inline constexpr Scale small_scale{"small", 128, 1'500, 10'000};
inline constexpr Scale large_scale{"large", 16'384, 1'000'000, 1'000'000};
// Half the large set's items, in Japanese text.
inline constexpr Scale japanese_scale{"japanese", 8'192, 500'000, 500'000, Style::japanese};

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

// The three data sets of one size below `root`.
void write_notes(const std::filesystem::path& root, const Scale& scale);
void write_library(const std::filesystem::path& root, const Scale& scale);
void write_talk(const std::filesystem::path& root, const Scale& scale);

} // namespace zudezuv::bench
