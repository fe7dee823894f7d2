/*
 * Copies a counted field out as a NUL-terminated string, empty when its offset lies past the
 * record.
 */
#include "common/counted_field.h"

#include <algorithm>
#include <cstring>

namespace zudezuv {

std::size_t copy_counted_field(char* dest, std::span<const unsigned char> record,
                               std::size_t offset, std::size_t slot) {
  std::size_t n = 0;
  if (offset < record.size()) {
    // Count 20, slot 12, 9 bytes left after the count: 9 are copied.
    n = std::min<std::size_t>({record[offset], slot, record.size() - offset - 1});
    std::memcpy(dest, record.data() + offset + 1, n);
  }
  dest[n] = '\0';
  return n;
}

} // namespace zudezuv
