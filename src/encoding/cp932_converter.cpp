#include "encoding/cp932_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/mman.h>
#include <system_error>

namespace zudezuv {
namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// Opens the C library's converter from `from` to `to`. When it cannot, the
// C library says EINVAL whether it has no such converter or could not load
// it for want of memory: so memory is tried (a megabyte of address space,
// more than any converter module takes), and its lack is said as such.
iconv_t open_converter(const char* to, const char* from) {
  const iconv_t cd = iconv_open(to, from);
  if (cd != no_converter)
    return cd;
  const int error = errno;
  constexpr std::size_t probe = 1 << 20;
  void* room = error == ENOMEM
                   ? MAP_FAILED
                   : ::mmap(nullptr, probe, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) {
    // As operator new does: the program's handler for memory running out,
    // or std::bad_alloc.
    if (const std::new_handler handler = std::get_new_handler())
      handler();
    throw std::bad_alloc();
  }
  ::munmap(room, probe);
  throw std::system_error(error, std::generic_category(),
                          std::string("no converter from ") + from + " to " + to);
}

enum class Outcome { character, bad, unfinished };

// Converts the `n` bytes at `in` (one character, or not one) with `cd`,
// from its start state, into `entry`.
Outcome convert_one(iconv_t cd, const char* in, std::size_t n, Cp932Table::Entry& entry) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  std::size_t src_left = n;
  char out[8];
  char* dst = out;
  std::size_t dst_left = sizeof out;
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
    return errno == EINVAL ? Outcome::unfinished : Outcome::bad;
  const auto length = static_cast<std::size_t>(dst - out);
  if (length == 0 || length > sizeof entry.utf8)
    return Outcome::bad; // no code page 932 character is longer; never seen
  // The bytes past the character 0, so that two tables compare whole.
  entry = Cp932Table::Entry{};
  std::memcpy(entry.utf8, out, length);
  entry.flags = static_cast<std::uint8_t>(length);
  return Outcome::character;
}

// Marks `entry`, the character of the `n` bytes at `bytes`, when its UTF-8
// does not encode back to them through `back`.
void mark_reversibility(iconv_t back, const char* bytes, std::size_t n, Cp932Table::Entry& entry) {
  Cp932Table::Entry again{};
  const std::size_t length = entry.flags & Cp932Table::length_bits;
  if (convert_one(back, entry.utf8, length, again) != Outcome::character ||
      (again.flags & Cp932Table::length_bits) != n || std::memcmp(again.utf8, bytes, n) != 0)
    entry.flags |= Cp932Table::not_reversible;
}

// How many bytes the UTF-8 character that begins with `first` has; 0 when
// it is no first byte or longer than any character of code page 932.
std::size_t utf8_length(unsigned char first) {
  if (first < 0x80)
    return 1;
  if (first >= 0xC2 && first < 0xE0)
    return 2;
  if (first >= 0xE0 && first < 0xF0)
    return 3;
  return 0;
}

// Sets the entries of the `count` pairs from `first` on of the row of
// `lead` from `utf8`, their conversion in one go, when it splits into
// exactly that many characters; returns false, having set nothing, when it
// does not.
bool split_into_entries(Cp932Table::Entry* row, std::size_t first, std::size_t count,
                        const char* utf8, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = at < n ? utf8_length(static_cast<unsigned char>(utf8[at])) : 0;
    if (length == 0 || at + length > n)
      return false;
    at += length;
  }
  if (at != n)
    return false;
  at = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::size_t length = utf8_length(static_cast<unsigned char>(utf8[at]));
    row[i] = Cp932Table::Entry{};
    std::memcpy(row[i].utf8, utf8 + at, length);
    row[i].flags = static_cast<std::uint8_t>(length);
    at += length;
  }
  return true;
}

// Asks `decoder` for every pair that begins with `lead`, into `row`, and
// `back` (when open) whether each encodes back.
void ask_row(iconv_t decoder, iconv_t back, unsigned char lead, Cp932Table::Entry* row) {
  // All 256 pairs converted in as few calls as the bad ones allow (each
  // stops a call), which costs a fraction of a call for each pair; the
  // pairs that the split does not show to be one character each are asked
  // one by one.
  char pairs[2 * 256];
  for (unsigned second = 0; second < 256; ++second) {
    pairs[2 * second] = static_cast<char>(lead);
    pairs[2 * second + 1] = static_cast<char>(second);
  }
  std::size_t second = 0;
  while (second < 256) {
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* src = pairs + 2 * second;
    std::size_t src_left = sizeof pairs - 2 * second;
    char utf8[4 * 256];
    char* dst = utf8;
    std::size_t dst_left = sizeof utf8;
    const bool stopped =
        iconv(decoder, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1);
    const auto taken = static_cast<std::size_t>(src - (pairs + 2 * second));
    if (taken % 2 != 0 ||
        !split_into_entries(row, second, taken / 2, utf8, static_cast<std::size_t>(dst - utf8))) {
      // Not one character a pair: each of the rest asked on its own.
      for (; second < 256; ++second) {
        if (convert_one(decoder, pairs + 2 * second, 2, row[second]) != Outcome::character)
          row[second] = replacement_entry(Cp932Table::one_byte);
      }
      break;
    }
    second += taken / 2;
    if (stopped && second < 256)
      row[second++] = replacement_entry(Cp932Table::one_byte); // the pair that stopped it
  }
  if (back != no_converter) {
    for (second = 0; second < 256; ++second) {
      if (!(row[second].flags & Cp932Table::one_byte))
        mark_reversibility(back, pairs + 2 * second, 2, row[second]);
    }
  }
}

} // namespace

Decoder::~Decoder() {
  if (cd != no_converter)
    iconv_close(cd);
}

void open_decoder(Decoder& decoder, const char* from) {
  decoder.cd = open_converter("UTF-8", from);
}

void ask_cp932(AskedCp932& asked, bool reversibility) {
  Decoder decoder, back;
  open_decoder(decoder, "CP932");
  if (reversibility)
    back.cd = open_converter("CP932", "UTF-8");
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    Cp932Table::Entry& entry = asked.single[b];
    switch (convert_one(decoder.cd, &byte, 1, entry)) {
    case Outcome::character:
      if (reversibility)
        mark_reversibility(back.cd, &byte, 1, entry);
      break;
    case Outcome::bad:
      entry = replacement_entry(0);
      break;
    case Outcome::unfinished:
      entry = replacement_entry(Cp932Table::lead | Cp932Table::row_missing);
      std::fill_n(&asked.pairs[b << 8], 256, replacement_entry(Cp932Table::one_byte));
      ask_row(decoder.cd, back.cd, static_cast<unsigned char>(b), &asked.pairs[b << 8]);
      break;
    }
  }
}

} // namespace zudezuv
