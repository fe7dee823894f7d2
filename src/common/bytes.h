// Little-endian numbers read from a record's bytes. Records are never cast
// to structs: every field is assembled from its bytes at its offset.
#pragma once

#include <cstdint>

namespace zudezuv {

inline std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t le16_signed(const unsigned char* p) {
  return static_cast<std::int16_t>(le16(p));
}

inline std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace zudezuv
