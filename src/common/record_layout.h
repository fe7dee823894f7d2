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

// Numbers: one byte, and unsigned and signed little-endian words.
template <std::size_t At>
struct Byte {
  static constexpr std::size_t at = At, end = At + 1;
};
template <std::size_t At>
struct Unsigned16 {
  static constexpr std::size_t at = At, end = At + 2;
};
template <std::size_t At>
struct Signed16 {
  static constexpr std::size_t at = At, end = At + 2;
};
template <std::size_t At>
struct Unsigned32 {
  static constexpr std::size_t at = At, end = At + 4;
};

// A flag byte, tested on bit 0 alone.
template <std::size_t At>
struct Flag {
  static constexpr std::size_t at = At, end = At + 1;
};

// Packed date and time words (packed_datetime.h).
template <std::size_t At>
struct Date {
  static constexpr std::size_t at = At, end = At + 2;
};
template <std::size_t At>
struct Time {
  static constexpr std::size_t at = At, end = At + 2;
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
  return {reinterpret_cast<const char*>(record.data() + At + 1), count < Slot ? count : Slot};
}

template <std::size_t At, std::size_t Extent>
inline std::uint8_t read(std::span<const unsigned char, Extent> record, layout::Byte<At>) {
  layout::check_inside<layout::Byte<At>, Extent>();
  return record[At];
}

template <std::size_t At, std::size_t Extent>
inline std::uint16_t read(std::span<const unsigned char, Extent> record, layout::Unsigned16<At>) {
  layout::check_inside<layout::Unsigned16<At>, Extent>();
  return le16(record.data() + At);
}

template <std::size_t At, std::size_t Extent>
inline std::int16_t read(std::span<const unsigned char, Extent> record, layout::Signed16<At>) {
  layout::check_inside<layout::Signed16<At>, Extent>();
  return le16_signed(record.data() + At);
}

template <std::size_t At, std::size_t Extent>
inline std::uint32_t read(std::span<const unsigned char, Extent> record, layout::Unsigned32<At>) {
  layout::check_inside<layout::Unsigned32<At>, Extent>();
  return le32(record.data() + At);
}

template <std::size_t At, std::size_t Extent>
inline bool read(std::span<const unsigned char, Extent> record, layout::Flag<At>) {
  layout::check_inside<layout::Flag<At>, Extent>();
  return (record[At] & 1) != 0;
}

template <std::size_t At, std::size_t Extent>
inline PackedDate read(std::span<const unsigned char, Extent> record, layout::Date<At>) {
  layout::check_inside<layout::Date<At>, Extent>();
  return decode_date(le16(record.data() + At));
}

template <std::size_t At, std::size_t Extent>
inline PackedTime read(std::span<const unsigned char, Extent> record, layout::Time<At>) {
  layout::check_inside<layout::Time<At>, Extent>();
  return decode_time(le16(record.data() + At));
}

} // namespace zudezuv
