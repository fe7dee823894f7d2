// The records of an export file counted by kind as its bytes are written:
// each line is one record, and its first bytes, {"record":"KIND", name it.
// The bytes come in runs cut anywhere, a line's start split between two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zudezuv::host {

struct RecordCounter {
  // Each kind with its count, in the order first met.
  std::vector<std::pair<std::string, std::uint64_t>>& records;
  std::string line_start{}; // the first bytes of a line cut by the end of a run
  bool in_start = true;     // line_start is not yet complete
  std::size_t last = 0;     // the kind counted last

  // The next run of bytes.
  void take(const char* p, const char* end);
  // After the last run: a last line without its line feed counts too.
  void end();
};

// For Output::Tap: `counter` is a RecordCounter.
void count_records(void* counter, const char* bytes, std::size_t n);

} // namespace zudezuv::host
