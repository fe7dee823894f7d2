// The bytes of a record file after its last whole record: a record the host
// was writing when it stopped, or the file's end damaged. The listings pass
// over them; a printer that keeps every stored byte (the JSON export) has
// the walks hand them over, once the walk has read everything else.
#pragma once

#include "common/input.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zudezuv {

struct PartialRecord {
  std::uint64_t offset = 0;             // where in the file they begin
  std::span<const unsigned char> bytes; // fewer than a record; empty when there are none
};

// Reads the partial last record of `file`, made of records of `record_size`
// bytes, into `room` (at least record_size - 1 bytes), through the walk's
// own open file: a file that could not be opened has none.
PartialRecord read_partial_record(const InputFile& file, std::size_t record_size,
                                  std::span<unsigned char> room);

// A printer that keeps partial records says so in its hooks
// (`.partial_records = true`, see each walk's hooks) and has
//   partial_record(std::string_view file, const PartialRecord&)
// where `file` names the file by its member of the walk's paths
// ("note_index", "line_file", ...).
template <class Printer>
concept HasPartialRecordHook = requires(Printer& printer, const PartialRecord& partial) {
  printer.partial_record(std::string_view(), partial);
};

// Hands the partial last record of `file` to `printer`, when it keeps them,
// has not stopped, and the file has one.
template <std::size_t RecordSize, class Printer>
void tell_partial_record(Printer& printer, std::string_view name, const InputFile& file) {
  if constexpr (Printer::hooks.partial_records) {
    if (printer.stopped())
      return;
    unsigned char room[RecordSize];
    const PartialRecord partial = read_partial_record(file, RecordSize, room);
    if (!partial.bytes.empty())
      printer.partial_record(name, partial);
  }
}

} // namespace zudezuv
