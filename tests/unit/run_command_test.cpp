#include "fixture/fixture.h"
#include "main/listings.h"
#include "output/output.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

int run_in_process(const std::string& switch_word, const std::string& dir) {
  std::string listing;
  Output out;
  attach_memory(out, listing);
  const char* argv[] = {"zudezuv", switch_word.c_str(), dir.c_str(), nullptr};
  return run_command(out, 3, argv, listings);
}

// One process that runs several listings (the benchmark does) gets each
// one's own status: a file missing in one run is not held against the next,
// and is named again when a later run misses it again.
TEST(RunCommand, EachRunHasItsOwnStatus) {
  fixture::TempDir dir;
  dir.write("FILER.IDX", "");
  EXPECT_EQ(run_in_process("/FI", dir.dir() + "GONE/"), exit_input_incomplete);
  EXPECT_EQ(run_in_process("/FI", dir.dir()), exit_ok);
  EXPECT_EQ(run_in_process("/FI", dir.dir() + "GONE/"), exit_input_incomplete);
}

} // namespace
} // namespace zudezuv
