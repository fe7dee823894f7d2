/*
 * Checks which bytes an Output hands on, to a string or to a descriptor. Each test attaches the
 * target, puts text and flushes before it looks at the result, since bytes may wait in the buffer
 * until then. Attached to memory without a LineEnds argument, an LF goes out as CR LF; with
 * LineEnds::lf the bytes pass unchanged.
 */
#include "output/output.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zudezuv {
namespace {

TEST(Output, EveryLineFeedLeavesAsCrLfAndNothingElseChanges) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n", "\r\r\n"}, // a CR before the LF is a byte of its own
      {std::string("x\0\r\x1Ay", 5), std::string("x\0\r\x1Ay", 5)},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string memory;
    Output out;
    attach_memory(out, memory);
    put(out, c.in);
    ASSERT_TRUE(flush(out));
    EXPECT_EQ(memory, c.out);

    // The same Output goes on after a flush, now into the emptied string; bytes put one at a time
    // must give what the whole view gave.
    memory.clear();
    for (char byte : c.in)
      put(out, byte);
    ASSERT_TRUE(flush(out));
    EXPECT_EQ(memory, c.out);
  }
}

TEST(Output, AnEmptyViewWithoutDataWritesNothing) {
  std::string memory;
  Output out;
  attach_memory(out, memory);
  put(out, std::string_view()); // data() is null: the sanitizers check it is never passed on
  put(out, "x");
  ASSERT_TRUE(flush(out));
  EXPECT_EQ(memory, "x");
}

TEST(Output, LfLineEndsLeaveEveryByteUnchanged) {
  std::string in = std::string("a\nb\r\n", 5) + std::string(70000, '\n');
  std::string memory;
  Output out;
  attach_memory(out, memory, LineEnds::lf);
  put(out, in);
  put(out, '\n');
  ASSERT_TRUE(flush(out));
  EXPECT_EQ(memory, in + "\n");
}

TEST(Output, LargeWritesCrossTheBufferIntact) {
  std::string in;
  // An index divisible by 7 holds an LF, from 0 on: 42858 of them, so the 300000 bytes grow to
  // 342858.
  for (int i = 0; i < 300000; ++i)
    in += (i % 7 == 0) ? '\n' : static_cast<char>('a' + i % 26);
  std::string expected;
  for (char c : in) {
    if (c == '\n')
      expected += '\r';
    expected += c;
  }
  std::string memory;
  Output out;
  attach_memory(out, memory);
  put(out, std::string_view(in).substr(0, 1000));
  put(out, std::string_view(in).substr(1000));
  ASSERT_TRUE(flush(out));
  EXPECT_EQ(memory, expected);
}

TEST(Output, ReportsAFailedWrite) {
  // Linux opens /dev/full for writing but fails the write itself with ENOSPC, so the expected
  // error is known.
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  Output out;
  attach_fd(out, fd);
  put(out, "text\n");
  EXPECT_FALSE(flush(out));
  EXPECT_TRUE(failed(out));
  EXPECT_EQ(out.error, ENOSPC);
  put(out, "more");
  EXPECT_FALSE(flush(out)); // a failure is never forgotten
  ::close(fd);
}

} // namespace
} // namespace zudezuv
