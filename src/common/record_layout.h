// How a record layout is declared: each field of a record once, as a
// constant of one of the kinds below, named as the field of the decoded
// struct, with the offset of its first byte (and a counted text's slot
// width); and how a field is read: read(record, field), which checks when
// compiling that the field lies inside the record. Records are never cast
// to structs: every field is assembled from its bytes at its offset, and
// numbers are little-endian.
//
//   namespace note_record {
//   inline constexpr std::size_t size = 105;
//   inline constexpr layout::Text<0, 40> title;
//   inline constexpr layout::Signed16<83> response_count;
//   }
//   note.title = read(bytes, note_record::title);
#pragma once

#include "common/bytes.h"
#include "common/counted_field.h"
#include "common/packed_datetime.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {
namespace layout {

// A counted text: its count byte at At, then a slot of Slot bytes. The
// count is taken as at most the slot, so a damaged count never reaches past
// the field.
template <std::size_t At, std::size_t Slot>
struct Text {
  static constexpr std::size_t at = At;
  static constexpr std::size_t slot = Slot;
  static constexpr std::size_t end = At + 1 + Slot;
};

// A field of `Width` bytes at At whose value `Decode` reads from its bytes.
template <std::size_t At, std::size_t Width, typename Value, Value (*Decode)(const unsigned char*)>
struct Field {
  static constexpr std::size_t at = At;
  static constexpr std::size_t end = At + Width;
};

inline std::uint8_t byte_at(const unsigned char* p) {
  return p[0];
}

inline bool bit0_at(const unsigned char* p) {
  return (p[0] & 1) != 0;
}

inline PackedDate date_at(const unsigned char* p) {
  return decode_date(le16(p));
}

inline PackedTime time_at(const unsigned char* p) {
  return decode_time(le16(p));
}

// Numbers: one byte, and unsigned and signed little-endian words.
template <std::size_t At>
using Byte = Field<At, 1, std::uint8_t, byte_at>;
template <std::size_t At>
using Unsigned16 = Field<At, 2, std::uint16_t, le16>;
template <std::size_t At>
using Signed16 = Field<At, 2, std::int16_t, le16_signed>;
template <std::size_t At>
using Unsigned32 = Field<At, 4, std::uint32_t, le32>;

// A flag byte, tested on bit 0 alone.
template <std::size_t At>
using Flag = Field<At, 1, bool, bit0_at>;

// Packed date and time words (packed_datetime.h).
template <std::size_t At>
using Date = Field<At, 2, PackedDate, date_at>;
template <std::size_t At>
using Time = Field<At, 2, PackedTime, time_at>;

// Bytes the format leaves uninterpreted: Width bytes at At, handed out as
// they are, for a printer that keeps every stored byte.
template <std::size_t At, std::size_t Width>
struct Bytes {
  static constexpr std::size_t at = At;
  static constexpr std::size_t width = Width;
  static constexpr std::size_t end = At + Width;
};

template <typename Field, std::size_t Extent>
constexpr void check_inside() {
  static_assert(Extent != std::dynamic_extent && Field::end <= Extent,
                "the field lies inside the record");
}

} // namespace layout

// A counted text where it lies in the record (see CountedSlot).
template <std::size_t At, std::size_t Slot, std::size_t Extent>
inline CountedSlot<Slot> read(std::span<const unsigned char, Extent> record,
                              layout::Text<At, Slot>) {
  layout::check_inside<layout::Text<At, Slot>, Extent>();
  const std::size_t count = record[At];
  return {reinterpret_cast<const char*>(record.data() + At + 1), count < Slot ? count : Slot,
          static_cast<std::uint8_t>(count)};
}

// Uninterpreted bytes, where they lie in the record.
template <std::size_t At, std::size_t Width, std::size_t Extent>
inline std::span<const unsigned char, Width> read(std::span<const unsigned char, Extent> record,
                                                  layout::Bytes<At, Width>) {
  layout::check_inside<layout::Bytes<At, Width>, Extent>();
  return record.template subspan<At, Width>();
}

// Any other field: its value, decoded from its bytes.
template <std::size_t At, std::size_t Width, typename Value, Value (*Decode)(const unsigned char*),
          std::size_t Extent>
inline Value read(std::span<const unsigned char, Extent> record,
                  layout::Field<At, Width, Value, Decode>) {
  layout::check_inside<layout::Field<At, Width, Value, Decode>, Extent>();
  return Decode(record.data() + At);
}

} // namespace zudezuv
