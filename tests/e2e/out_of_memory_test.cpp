// Memory that runs out: each program ends with one line, "PROGRAM: out of
// memory", and status 1, having written a part of its output that it had
// made, never with an abort; and under an address-space limit just above a
// program's own size every exact listing still completes, as a listing
// needs only its fixed buffers. Allocation failures come from a preloaded
// library (see tests/shim/system_faults.cpp), which the sanitizers' builds
// cannot have; their runtimes also take more address space than any limit
// here, so those builds skip these tests.
#include "e2e/data_sets.h"
#include "e2e/run_tool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

#ifdef ZUDEZUV_SYSTEM_FAULTS
const std::string system_faults = "LD_PRELOAD=" ZUDEZUV_SYSTEM_FAULTS;
#else
const std::string system_faults; // none in a sanitizers' build
#endif

struct Program {
  std::string name;
  std::string binary;
  std::vector<std::string> options;
};

const Program programs[] = {
    {"zudezuv", ZUDEZUV_BINARY, {"--exact"}},
    {"zudezuv", ZUDEZUV_BINARY, {"--utf-8"}},
    {"zudezuv-json", ZUDEZUV_JSON_BINARY, {}},
};

std::vector<std::string> command(const Program& program, const DataSets& sets,
                                 const std::string& switch_word) {
  std::vector<std::string> words = program.options;
  for (const std::string& word : sets.command(switch_word))
    words.push_back(word);
  return words;
}

// The run either ended well, with the whole output, or said that memory
// ran out, with a part of the output from its start.
void expect_whole_or_out_of_memory(const ToolRun& run, const ToolRun& whole,
                                   const std::string& program) {
  if (run.status == 0) {
    EXPECT_EQ(run.out, whole.out);
    EXPECT_EQ(run.err, "");
    return;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, program + ": out of memory\n");
  EXPECT_TRUE(whole.out.starts_with(run.out)) << run.out.size() << " bytes written";
}

// Each allocation in turn fails, and every one after it: from the first
// made in main up to the first that the run does not need.
TEST(OutOfMemory, EachAllocationThatFailsEndsTheRunWithAMessage) {
  if (system_faults.empty())
    GTEST_SKIP() << "no allocation failures under the sanitizers";
  const DataSets sets;
  for (const Program& program : programs) {
    for (const std::string switch_word : {"/BA", "/FA", "/TA"}) {
      const std::vector<std::string> words = command(program, sets, switch_word);
      SCOPED_TRACE(testing::PrintToString(words));
      const ToolRun whole = run_program(program.binary, words);
      ASSERT_EQ(whole.status, 0);
      int allowed = 0;
      for (;; ++allowed) {
        ASSERT_LT(allowed, 1000) << "still failing";
        const ToolRun run = run_program(
            program.binary, words,
            {.env = {system_faults, "ZUDEZUV_FAULT_ALLOCATIONS_AFTER=" + std::to_string(allowed)}});
        SCOPED_TRACE(allowed);
        expect_whole_or_out_of_memory(run, whole, program.name);
        if (run.status == 0)
          break;
      }
      EXPECT_GT(allowed, 0); // the walk allocates its buffers at least
    }
  }
}

// No program needs a thread of its own.
TEST(OutOfMemory, ThreadsThatCannotBeMadeChangeNothing) {
  if (system_faults.empty())
    GTEST_SKIP() << "no preloaded library under the sanitizers";
  const DataSets sets(200);
  for (const Program& program : programs) {
    for (const std::string& switch_word : every_switch) {
      const std::vector<std::string> words = command(program, sets, switch_word);
      SCOPED_TRACE(testing::PrintToString(words));
      const ToolRun run =
          run_program(program.binary, words, {.env = {system_faults, "ZUDEZUV_FAULT_THREADS=1"}});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, run_program(program.binary, words).out);
      EXPECT_EQ(run.err, "");
    }
  }
}

constexpr std::size_t kib = 1024;

// The least address space, to 16 KiB, under which `binary` prints its
// version: the program itself, its libraries and its stack.
std::size_t own_size(const std::string& binary) {
  std::size_t low = 256 * kib; // too little for any program
  std::size_t high = 256 * 1024 * kib;
  while (high - low > 16 * kib) {
    const std::size_t middle = (low + high) / 2;
    if (run_program(binary, {"--version"}, {.address_space = middle}).status == 0)
      high = middle;
    else
      low = middle;
  }
  return high;
}

// What a listing needs beyond the program's own size: its fixed buffers
// (a note file's walk, the largest, takes about 300 KiB), the C library's
// first heap and the locale, with some room to spare.
constexpr std::size_t listing_room = 768 * kib;

TEST(OutOfMemory, EveryExactListingCompletesJustAboveTheProgramsOwnSize) {
  if (system_faults.empty())
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits here";
  const DataSets sets(200);
  const std::size_t limit = own_size(ZUDEZUV_BINARY) + listing_room;
  for (const std::string& switch_word : every_switch) {
    SCOPED_TRACE(switch_word + " under " + std::to_string(limit / kib) + " KiB");
    const ToolRun run = sets.run(switch_word, {.address_space = limit});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, sets.run(switch_word).out);
  }
}

// From the program's own size up, 32 KiB at a time, until the run
// completes: each run below that says that memory ran out, and ends well.
TEST(OutOfMemory, LessAddressSpaceThanAListingNeedsEndsItWithAMessage) {
  if (system_faults.empty())
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits here";
  const DataSets sets(200);
  for (const Program& program : programs) {
    const std::size_t own = own_size(program.binary);
    for (const std::string switch_word : {"/BA", "/FA", "/TA"}) {
      const std::vector<std::string> words = command(program, sets, switch_word);
      SCOPED_TRACE(testing::PrintToString(words));
      const ToolRun whole = run_program(program.binary, words);
      std::size_t limit = own;
      for (;; limit += 32 * kib) {
        ASSERT_LT(limit, own + 16 * 1024 * kib) << "still failing";
        const ToolRun run = run_program(program.binary, words, {.address_space = limit});
        SCOPED_TRACE(std::to_string(limit / kib) + " KiB");
        expect_whole_or_out_of_memory(run, whole, program.name);
        if (run.status == 0)
          break;
      }
    }
  }
}

} // namespace
} // namespace zudezuv::e2e
