// The character properties that NFKC needs, made by make_search_tables
// from ICU's data: for each code point its canonical combining class, its
// full compatibility decomposition, and whether it joins what stands
// before it (its decomposition begins with a mark or with the second of a
// pair that composes); and the pairs that compose, with what they give.
// Hangul syllables are left to the arithmetic of search_form.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zudezuv::search_tables {

// A code point's properties; index 0 is that of a code point that NFKC
// leaves as it is wherever it stands, ahead of any other: no
// decomposition, class 0, and joining nothing before it.
struct Property {
  std::uint8_t combining_class;
  std::uint8_t joins_before; // 1: see above
  // 1: NFKC leaves it as it is wherever it stands, before or after any
  // other such (as it does the plain ones, and those that it decomposes
  // and composes again, such as the kana with voiced marks).
  std::uint8_t stable;
  std::uint16_t decomposition_length; // 0: none
  std::uint32_t decomposition_offset; // into decompositions
};

inline constexpr std::size_t block_bits = 7;
inline constexpr std::size_t code_points = 0x110000;

// properties[stage2[(stage1[cp >> block_bits] << block_bits) | (cp & 127)]]
extern const std::uint16_t stage1[code_points >> block_bits];
extern const std::uint16_t stage2[];
extern const Property properties[];
extern const char32_t decompositions[];

// The pairs that compose, first << 21 | second, in increasing order, and
// what each gives.
extern const std::uint64_t pairs[];
extern const char32_t composites[];
extern const std::size_t pair_count;

} // namespace zudezuv::search_tables
