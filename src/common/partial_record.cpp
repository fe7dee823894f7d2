/*
 * Reads the bytes left over when the file size is divided by the record size, from the file's end.
 */
#include "common/partial_record.h"

namespace zudezuv {

PartialRecord read_partial_record(const InputFile& file, std::size_t record_size,
                                  std::span<unsigned char> room) {
  const std::uint64_t size = file_size(file);
  const auto left = static_cast<std::size_t>(size % record_size);
  if (left == 0 || room.size() < left)
    return {};
  // With 100-byte records, a 250-byte file leaves 50 bytes at offset 200.
  const std::uint64_t offset = size - left;
  // The returned span points into `room`, which must outlive it.
  return {offset, room.first(read_at(file, offset, room.data(), left))};
}

} // namespace zudezuv
