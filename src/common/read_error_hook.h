// The read errors of a walk's files, for a printer that records what became
// of each file (the JSON export). Most reads happen after the walk has told
// its data set, so a failure found then is handed over at the walk's end.
#pragma once

#include "common/input.h"

#include <span>

namespace zudezuv {

// A printer that keeps read errors says so in its hooks
// (`.read_errors = true`, see each walk's hooks) and has
//   read_error(const DataFile&)
// called once the walk has read everything, for each file of its data set
// whose read failed (file.facts->read_error and read_to say how and where),
// whether the failure came before the data set was told or after it.
template <class Printer>
concept HasReadErrorHook = requires(Printer& printer, const DataFile& file) {
  printer.read_error(file);
};

// Hands each file of `files` whose read failed to `printer`, when it keeps
// read errors and has not stopped.
template <class Printer>
void tell_read_errors(Printer& printer, std::span<const DataFile> files) {
  if constexpr (Printer::hooks.read_errors) {
    for (const DataFile& file : files) {
      if (printer.stopped())
        return;
      if (file.facts != nullptr && !file.facts->read_error.empty())
        printer.read_error(file);
    }
  }
}

} // namespace zudezuv
