#include "bench/bench_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace zudezuv::bench {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

constexpr std::string_view words[] = {
    "the",     "board",  "file",    "archive", "modem",   "tonight", "thanks",  "update",
    "version", "upload", "game",    "tool",    "source",  "text",    "chat",    "meeting",
    "reply",   "fixed",  "release", "driver",  "printer", "memory",  "disk",    "network",
    "friday",  "sysop",  "welcome", "please",  "read",    "first",   "new",     "old",
    "9600bps", "LHA",    "MS-DOS",  "PC-9801", "config",  "manual",  "problem", "works",
};

// Ranges of double-byte codes, first to last (trail bytes 0x40 to 0x7E and
// 0x80 to 0xFC within each lead byte's row), every code of which is a
// character of code page 932.
struct CodeRange {
  std::uint16_t first, last;
};

constexpr CodeRange level1_kanji[] = {{0x889F, 0x88FC}, {0x8940, 0x97FC}, {0x9840, 0x9872}};
constexpr CodeRange level2_kanji[] = {
    {0x989F, 0x98FC}, {0x9940, 0x9FFC}, {0xE040, 0xE9FC}, {0xEA40, 0xEAA4}};
constexpr CodeRange hiragana[] = {{0x829F, 0x82F1}};
constexpr CodeRange katakana[] = {{0x8340, 0x8396}};
constexpr CodeRange symbols[] = {{0x8140, 0x81AC}};
constexpr CodeRange full_width_letters[] = {{0x824F, 0x8258}, {0x8260, 0x8279}, {0x8281, 0x829A}};
// NEC row 13 (circled numbers, Roman numerals, units), the NEC-selected IBM
// extensions and the IBM extensions.
constexpr CodeRange vendor_rows[] = {{0x8740, 0x875D}, {0x875F, 0x8775}, {0x8780, 0x879C},
                                     {0xED40, 0xEDFC}, {0xEE40, 0xEEEC}, {0xFA40, 0xFAFC},
                                     {0xFB40, 0xFBFC}, {0xFC40, 0xFC4B}};

// How many codes a row's trail bytes from `first` to `last` hold.
std::uint32_t codes_between(std::uint16_t first, std::uint16_t last) {
  const auto index = [](std::uint16_t code) {
    const unsigned trail = code & 0xFF;
    return (code >> 8) * 188u + (trail - 0x40 - (trail > 0x7F));
  };
  return index(last) - index(first) + 1;
}

// The `n`-th code from `first` on, in the order of codes_between.
std::uint16_t code_after(std::uint16_t first, std::uint32_t n) {
  const unsigned trail = first & 0xFF;
  const std::uint32_t at = (first >> 8) * 188u + (trail - 0x40 - (trail > 0x7F)) + n;
  const std::uint32_t t = at % 188;
  return static_cast<std::uint16_t>(at / 188 << 8 | (t + 0x40 + (t >= 0x3F)));
}

// A code picked evenly from `ranges`.
template <std::size_t N>
std::uint16_t pick(Random& r, const CodeRange (&ranges)[N]) {
  std::uint32_t total = 0;
  for (const CodeRange& range : ranges)
    total += codes_between(range.first, range.last);
  std::uint32_t n = r.below(total);
  for (const CodeRange& range : ranges) {
    const std::uint32_t count = codes_between(range.first, range.last);
    if (n < count)
      return code_after(range.first, n);
    n -= count;
  }
  return ranges[0].first;
}

// Appends `count` codes of `ranges`, as many as fit before `end`.
template <std::size_t N>
void append_codes(std::string& dest, Random& r, const CodeRange (&ranges)[N], int count,
                  std::size_t end) {
  for (; count > 0 && dest.size() + 2 <= end; --count) {
    const std::uint16_t code = pick(r, ranges);
    dest += static_cast<char>(code >> 8);
    dest += static_cast<char>(code & 0xFF);
  }
}

// Japanese text up to `end`: phrases of kanji and hiragana, katakana words,
// punctuation and symbols, now and then an ASCII word between spaces, a few
// half-width katakana, full-width letters and the vendors' rows.
void append_japanese(std::string& dest, Random& r, std::size_t end) {
  while (dest.size() < end) {
    const std::uint32_t kind = r.below(100);
    if (kind < 34) {
      if (r.below(8) == 0)
        append_codes(dest, r, level2_kanji, r.between(1, 3), end);
      else
        append_codes(dest, r, level1_kanji, r.between(1, 3), end);
    } else if (kind < 62) {
      append_codes(dest, r, hiragana, r.between(1, 5), end);
    } else if (kind < 72) {
      append_codes(dest, r, katakana, r.between(2, 6), end);
    } else if (kind < 82) {
      // The ideographic comma and full stop most of all.
      if (r.below(3) != 0 && dest.size() + 2 <= end)
        dest += r.below(2) == 0 ? "\x81\x41" : "\x81\x42";
      else
        append_codes(dest, r, symbols, 1, end);
    } else if (kind < 85) {
      append_codes(dest, r, full_width_letters, r.between(1, 4), end);
    } else if (kind < 87) {
      append_codes(dest, r, vendor_rows, 1, end);
    } else if (kind < 89) {
      for (int n = r.between(2, 5); n > 0 && dest.size() < end; --n)
        dest += static_cast<char>(0xA6 + r.below(0xDF - 0xA6 + 1)); // half-width katakana
    } else {
      const std::string_view word = words[r.below(std::size(words))];
      if (dest.size() + word.size() + 2 <= end) {
        dest += ' ';
        dest += word;
        dest += ' ';
      }
    }
    if (end - dest.size() == 1)
      break; // no room for a double-byte code
  }
  dest.resize(end, '.');
}

} // namespace

ChunkWriter::ChunkWriter(const std::filesystem::path& path) : path_(path) {
  std::filesystem::create_directories(path.parent_path());
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0)
    fail(path, "cannot create");
  buffer_.reserve(chunk + 64 * 1024);
}

ChunkWriter::~ChunkWriter() {
  if (fd_ >= 0)
    ::close(fd_);
}

void ChunkWriter::write_out() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      fail(path_, "cannot write");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  written_ += buffer_.size();
  buffer_.clear();
}

void ChunkWriter::finish() {
  write_out();
  if (::fsync(fd_) != 0)
    fail(path_, "cannot sync");
  if (::close(fd_) != 0)
    fail(path_, "cannot close");
  fd_ = -1;
}

void append_words(std::string& dest, Random& r, std::size_t length, Style style) {
  const std::size_t end = dest.size() + length;
  if (style == Style::japanese) {
    append_japanese(dest, r, end);
    return;
  }
  while (dest.size() < end) {
    if (dest.size() + length != end) // not the first word
      dest += ' ';
    if (r.below(3) == 0) {
      // Two to six hiragana (lead byte 0x82, trail 0x9F to 0xF1), as many
      // as fit whole.
      for (int n = r.between(2, 6); n > 0 && dest.size() + 2 <= end; --n) {
        dest += '\x82';
        dest += static_cast<char>(0x9F + r.below(0xF1 - 0x9F + 1));
      }
    } else {
      std::string_view word = words[r.below(std::size(words))];
      dest += word.substr(0, end - std::min(end, dest.size()));
    }
  }
  dest.resize(end, '.'); // a space at the very end, or no room for a kana
}

void append_lines(std::string& dest, Random& r, std::size_t total, int shortest, int longest,
                  Style style) {
  const std::size_t end = dest.size() + total;
  while (dest.size() < end) {
    append_words(dest, r, static_cast<std::size_t>(r.between(shortest, longest)), style);
    dest += "\r\n";
  }
}

} // namespace zudezuv::bench

namespace zudezuv::bench {

std::string person_name(Random& r, Style style, std::string_view name, std::size_t most) {
  if (style == Style::ascii)
    return std::string(name);
  std::string japanese;
  append_codes(japanese, r, level1_kanji, r.between(2, 4), most);
  return japanese;
}

} // namespace zudezuv::bench

namespace zudezuv::bench {

CivilDate civil_date(int days) {
  // Days from 1 March of year 0 (so that a leap day ends its year), in
  // eras of 400 years of 146,097 days.
  const int z = days + 726'773; // 1 January 1990 is day 726,773 from 1 March of year 0
  const int era = z / 146'097;
  const int of_era = z - era * 146'097;
  const int year_of_era = (of_era - of_era / 1'460 + of_era / 36'524 - of_era / 146'096) / 365;
  const int of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int month_from_march = (5 * of_year + 2) / 153;
  const int day = of_year - (153 * month_from_march + 2) / 5 + 1;
  const int month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  return {era * 400 + year_of_era + (month <= 2), month, day};
}

} // namespace zudezuv::bench
