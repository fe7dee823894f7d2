#include "json/utf8_check.h"

#include <cstdint>

namespace zudezuv::json {
namespace {

// The bytes that may follow a lead byte: its second byte's range, which
// excludes the overlong forms, the surrogates and what lies past U+10FFFF,
// and how many bytes follow it in all. Every byte after the second lies in
// 0x80 to 0xBF.
struct Lead {
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  std::size_t following = 0; // 0: no lead byte
};

constexpr Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF)
    return {0x80, 0xBF, 1};
  if (b == 0xE0)
    return {0xA0, 0xBF, 2};
  if (b == 0xED)
    return {0x80, 0x9F, 2};
  if (b >= 0xE1 && b <= 0xEF)
    return {0x80, 0xBF, 2};
  if (b == 0xF0)
    return {0x90, 0xBF, 3};
  if (b == 0xF4)
    return {0x80, 0x8F, 3};
  if (b >= 0xF1 && b <= 0xF3)
    return {0x80, 0xBF, 3};
  return {};
}

// How many bytes at the start of `text` (not empty) are a well-formed
// character (`whole`), or else the maximal part of an ill-formed one (at
// least 1).
struct Step {
  std::size_t length;
  bool whole;
};

Step step(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80)
    return {1, true};
  const Lead lead = lead_of(first);
  if (lead.following == 0)
    return {1, false};
  for (std::size_t i = 1; i <= lead.following; ++i) {
    if (i == text.size())
      return {i, false};
    const auto b = static_cast<unsigned char>(text[i]);
    const unsigned char low = i == 1 ? lead.low : 0x80;
    const unsigned char high = i == 1 ? lead.high : 0xBF;
    if (b < low || b > high)
      return {i, false};
  }
  return {lead.following + 1, true};
}

} // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const Step s = step(text);
    if (!s.whole)
      return false;
    text.remove_prefix(s.length);
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string replaced;
  replaced.reserve(text.size());
  while (!text.empty()) {
    const Step s = step(text);
    if (s.whole)
      replaced.append(text.substr(0, s.length));
    else
      replaced.append("\xEF\xBF\xBD");
    text.remove_prefix(s.length);
  }
  return replaced;
}

} // namespace zudezuv::json
