// Records counted by kind from an export's bytes, whatever runs they are
// written in: a line's start, even its head, may be split between two.
#include "host/record_count.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv::host {
namespace {

using Counts = std::vector<std::pair<std::string, std::uint64_t>>;

Counts counted_in_runs(const std::string& bytes, std::size_t run) {
  Counts records;
  RecordCounter counter{records};
  for (std::size_t at = 0; at < bytes.size(); at += run)
    counter.take(bytes.data() + at, bytes.data() + std::min(bytes.size(), at + run));
  counter.end();
  return records;
}

TEST(RecordCount, KindsInTheOrderMetWhereverTheRunsAreCut) {
  const std::string long_kind(70, 'k'); // past what is kept of a line's start
  const std::string bytes = "{\"record\":\"data_set\",\"x\":\"{\\\"record\\\":\\\"no\\\"\"}\n"
                            "{\"record\":\"note\",\"text\":\"" +
                            std::string(200, 'a') +
                            "\"}\n"
                            "not a record\n"
                            "\n"
                            "{\"record\":\"note\"}\n"
                            "{\"record\":\"" +
                            long_kind +
                            "\"}\n"
                            "{\"record\":\"partial\"}";
  const Counts expected = {
      {"data_set", 1}, {"note", 2}, {long_kind.substr(0, 53), 1}, {"partial", 1}};
  for (std::size_t run = 1; run <= bytes.size(); ++run)
    ASSERT_EQ(counted_in_runs(bytes, run), expected) << "runs of " << run;
}

} // namespace
} // namespace zudezuv::host
