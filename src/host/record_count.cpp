#include "host/record_count.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zudezuv::host {
namespace {

constexpr std::string_view head = "{\"record\":\"";
constexpr std::size_t kept = 64; // more than the head and any kind

// Counts the record whose line begins with `start` (up to `kept` bytes, or
// the whole line when shorter).
void count(RecordCounter& counter, std::string_view start) {
  if (!start.starts_with(head))
    return;
  start.remove_prefix(head.size());
  const std::string_view kind = start.substr(0, start.find('"'));
  // Records of a kind mostly come one after another: the last kind first.
  if (counter.last < counter.records.size() && counter.records[counter.last].first == kind) {
    ++counter.records[counter.last].second;
    return;
  }
  for (std::size_t i = 0; i < counter.records.size(); ++i) {
    if (counter.records[i].first == kind) {
      ++counter.records[i].second;
      counter.last = i;
      return;
    }
  }
  counter.last = counter.records.size();
  counter.records.emplace_back(kind, 1);
}

} // namespace

void RecordCounter::take(const char* p, const char* end) {
  while (p < end) {
    if (!in_start) {
      const void* line_end = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (line_end == nullptr)
        return;
      p = static_cast<const char*>(line_end) + 1;
      in_start = true;
      continue;
    }
    const std::size_t n = std::min(kept - line_start.size(), static_cast<std::size_t>(end - p));
    const void* line_end = std::memchr(p, '\n', n);
    const std::size_t taken =
        line_end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(line_end) - p) : n;
    const bool whole = line_end != nullptr || line_start.size() + taken == kept;
    if (whole && line_start.empty()) {
      count(*this, std::string_view(p, taken)); // within this run: no copy
    } else {
      line_start.append(p, taken); // cut by the end of the run
      if (whole) {
        count(*this, line_start);
        line_start.clear();
      }
    }
    p += taken;
    if (whole)
      in_start = false;
  }
}

void RecordCounter::end() {
  if (in_start && !line_start.empty())
    count(*this, line_start);
  line_start.clear();
}

void count_records(void* counter, const char* bytes, std::size_t n) {
  static_cast<RecordCounter*>(counter)->take(bytes, bytes + n);
}

} // namespace zudezuv::host
