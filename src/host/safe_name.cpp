/*
 * Escapes names byte by byte for use as file names, and reads them back. unescape_name decodes
 * first and then runs safe_name on the result, so it accepts only the exact spelling that
 * safe_name gives.
 */
#include "host/safe_name.h"

#include "host/sha256.h"

namespace zudezuv::host {
namespace {

bool plain(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

std::string safe_name(std::string_view raw) {
  const bool dots = raw == "." || raw == "..";
  std::string safe;
  safe.reserve(raw.size());
  for (char c : raw) {
    if (plain(c) && !dots) {
      safe += c;
    } else {
      // char may be signed; without the cast a byte such as 0xC3 could give a negative index. It
      // becomes "%C3".
      const auto byte = static_cast<unsigned char>(c);
      safe += '%';
      safe += hex_digits[byte >> 4];
      safe += hex_digits[byte & 0xF];
    }
  }
  if (safe.empty()) // no name: one that no other name escapes to
    return "%";
  if (safe.size() <= max_plain)
    return safe;
  // 183 bytes stay, and '~' with 16 digits brings the name to 200. A '%' in one of the last two
  // kept places would lose digits, so the cut moves back to before it.
  std::size_t cut = max_plain - 17;
  // Back to the start of a %HH that the cut would split.
  if (safe[cut - 1] == '%')
    cut -= 1;
  else if (safe[cut - 2] == '%')
    cut -= 2;
  safe.resize(cut);
  safe += '~';
  safe += sha256_hex(raw).substr(0, 16);
  return safe;
}

std::optional<std::string> unescape_name(std::string_view safe) {
  if (safe == "%")
    return std::string();
  std::string raw;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if (safe[i] != '%') {
      if (!plain(safe[i]))
        return std::nullopt;
      raw += safe[i];
      continue;
    }
    // Both digits must be there: "%4" is refused.
    if (i + 2 >= safe.size())
      return std::nullopt;
    const int high = hex_value(safe[i + 1]), low = hex_value(safe[i + 2]);
    if (high < 0 || low < 0)
      return std::nullopt;
    raw += static_cast<char>(high << 4 | low);
    i += 2;
  }
  // "%41" decodes to "A", which safe_name writes as plain "A", so that spelling is refused.
  if (safe_name(raw) != safe)
    return std::nullopt;
  return raw;
}

} // namespace zudezuv::host
