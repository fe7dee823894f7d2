/*
 * Checks how text is cut into lines, from a file through a Reader and from a block in memory, and
 * how ASCII letters are upper-cased. The two line readers share their rules for CR and LF but
 * report differently: read_text_line returns the bytes stored, next_text_line the position after
 * the line. The loop over next_text_line then serves as the reference for put_text_lines, which
 * must write the same bytes from the whole block in one call.
 */
#include "fixture/fixture.h"
#include "fixture/reference_reading.h"
#include "format/format.h"
#include "notes/text_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

struct LineResult {
  std::string text; // the stored bytes, NULs included
  std::size_t result;
  // Compares the text and the result together; EXPECT_EQ on vectors of results needs it.
  bool operator==(const LineResult&) const = default;
};

// Lets a failed comparison print the line with its control bytes escaped instead of raw.
std::ostream& operator<<(std::ostream& os, const LineResult& r) {
  return os << testing::PrintToString(r.text) << " -> " << r.result;
}

// Reads lines from a file holding `content` until a call returns 0 (that
// call included), each into a buffer of `capacity` bytes.
std::vector<LineResult> read_lines(const std::string& content, std::size_t capacity = 256) {
  fixture::TempDir dir;
  Reader reader;
  open_reader(reader, dir.write("TEXT", content));
  std::vector<LineResult> lines;
  // Filled with x rather than zeros, so that a terminator the call did not write shows up in the
  // check below.
  std::vector<char> dest(capacity, 'x');
  for (;;) {
    std::size_t n = read_text_line(dest.data(), capacity, reader);
    // The terminator must fit too, so n is at most capacity - 1.
    EXPECT_EQ(dest[n], '\0');
    lines.push_back({std::string(dest.data(), n), n});
    // The result 0 is kept before the loop ends. The size limit stops it after eleven results if 0
    // never comes, so the test fails instead of hanging.
    if (n == 0 || lines.size() > 10)
      return lines;
  }
}

// A line ends at CR LF. A lone LF is dropped, so A LF B gives AB and 2; a lone CR is kept, unless
// it is the last byte of the file. NULs are stored and counted like other bytes.
TEST(ReadTextLine, FollowsTheLineRules) {
  struct Case {
    std::string input;
    std::vector<LineResult> lines;
  } cases[] = {
      {"AB\r\nDE\r\n", {{"AB", 2}, {"DE", 2}, {"", 0}}},
      {"A\rB\r\n", {{"A\rB", 3}, {"", 0}}},
      {"A\nB\r\n", {{"AB", 2}, {"", 0}}},
      {"\r\r\n", {{"\r", 1}, {"", 0}}},
      {"AB\r", {{"AB", 2}, {"", 0}}},
      {"AB", {{"AB", 2}, {"", 0}}},
      {"\r\nA\r\n", {{"", 0}}}, // an empty line ends the callers' reading
      {std::string("A\0B\r\n", 5), {{std::string("A\0B", 3), 3}, {"", 0}}},
      {"", {{"", 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_lines(c.input), c.lines) << testing::PrintToString(c.input);
}

TEST(ReadTextLine, MissingFileReadsAsEmpty) {
  Reader reader;
  open_reader(reader, "/nonexistent/zudezuv/TEXT");
  // Starts non-empty, so the test sees that the buffer is terminated even when nothing could be
  // read.
  char dest[4] = "xyz";
  EXPECT_EQ(read_text_line(dest, sizeof dest, reader), 0u);
  EXPECT_STREQ(dest, "");
}

TEST(ReadTextLine, LongLineKeepsItsStartAndSkipsTheRest) {
  // The z marks the end of the long line: it would turn up if the skipped part came back as a line
  // of its own.
  std::string longer(300, 'a');
  longer[299] = 'z';
  auto lines = read_lines(longer + "\r\nNEXT\r\n", 256);
  // The cut line, NEXT, and the closing 0.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (LineResult{std::string(255, 'a'), 255}));
  EXPECT_EQ(lines[1], (LineResult{"NEXT", 4}));
  // A held-back CR at the cut is dropped with the rest of the line.
  lines = read_lines("abc\rdef\r\nX\r\n", 4);
  EXPECT_EQ(lines[0], (LineResult{"abc", 3}));
  EXPECT_EQ(lines[1], (LineResult{"X", 1}));
}

TEST(ReadTextLine, LinesLongerThanTheReaderBufferArriveWhole) {
  // Ten bytes more than the reader's buffer holds, so the line cannot come from a single filling;
  // the destination has one byte more for the NUL.
  std::string line(Reader::capacity + 10, 'q');
  auto lines = read_lines(line + "\r\nE\r\n", line.size() + 1);
  EXPECT_EQ(lines[0].result, line.size());
  EXPECT_EQ(lines[1], (LineResult{"E", 1}));
}

// The result is the offset just after the line and its end, ready to be the next start. It is 0
// when there is nothing to read: start at or past the end, or negative. An empty line therefore
// differs from the end, as CR LF at 0 gives an empty text and 2.
struct BlockCase {
  std::string block;
  std::int64_t start;
  std::int64_t end; // -1: the block's size
  std::string text;
  std::int64_t result;
};

TEST(NextTextLine, TakesOneLineFromABlock) {
  const BlockCase cases[] = {
      {"AB\r\nDE\r\n", 0, -1, "AB", 4}, {"AB\r\nDE\r\n", 4, -1, "DE", 8},
      {"AB\r\nDE\r\n", 8, -1, "", 0},   {"AB\r\nDE\r\n", 9, -1, "", 0},
      {"AB\r\nDE\r\n", 0, 0, "", 0},    {"AB\r\nDE\r\n", -3, -1, "", 0},
      {"\r\nA\r\n", 0, -1, "", 2},      {"\r\nA\r\n", 2, -1, "A", 5},
      {"A\nB\r\n", 0, -1, "AB", 5},     {"A\rB\r\n", 0, -1, "A\rB", 5},
      {"AB\r", 0, -1, "AB", 3}, // a CR just before the end is dropped
      {"A\r\nB", 3, -1, "B", 4},
  };
  for (const BlockCase& c : cases) {
    char dest[256];
    // Only a negative end stands for the block's size; the case with an end of 0 must stay an
    // empty range.
    std::int64_t end = c.end < 0 ? static_cast<std::int64_t>(c.block.size()) : c.end;
    std::int64_t got = fixture::next_text_line(
        dest, sizeof dest, reinterpret_cast<const unsigned char*>(c.block.data()), c.start, end);
    EXPECT_EQ(got, c.result) << testing::PrintToString(c.block) << " from " << c.start;
    EXPECT_EQ(std::string(dest), c.text) << testing::PrintToString(c.block) << " from " << c.start;
  }
}

TEST(NextTextLine, LongLineIsCutToItsBufferAndConsumedWhole) {
  std::string block = std::string(10, 'a') + "\r\nB";
  char dest[5];
  auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  // Of the ten letters four fit beside the NUL, yet the result is 12, past the CR LF, so the next
  // call starts at B and not in the middle of the cut line.
  EXPECT_EQ(fixture::next_text_line(dest, sizeof dest, bytes, 0, 13), 12);
  EXPECT_STREQ(dest, "aaaa");
  EXPECT_EQ(fixture::next_text_line(dest, sizeof dest, bytes, 12, 13), 13);
  EXPECT_STREQ(dest, "B");
}

// What a loop of next_text_line and "%s\n" writes of `block`.
std::string lines_by_loop(const std::string& block, LineEnds ends) {
  std::string memory;
  Output out;
  attach_memory(out, memory, ends);
  // As long as the whole block plus a NUL, so that no line is cut in the reference.
  std::vector<char> line(block.size() + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  const auto end = static_cast<std::int64_t>(block.size());
  // Each result is the next start, and 0 ends the loop. Empty lines return more than 0, so they
  // are written too.
  for (std::int64_t at = 0;
       (at = fixture::next_text_line(line.data(), line.size(), bytes, at, end)) != 0;) {
    put(out, fixture::c_text(line.data(), line.size()));
    put(out, '\n');
  }
  flush(out);
  return memory;
}

// Sets up the Output just as the loop does, so a difference between the two can only come from how
// the lines are taken and written.
std::string lines_by_writer(const std::string& block, LineEnds ends) {
  std::string memory;
  Output out;
  attach_memory(out, memory, ends);
  put_text_lines(out, reinterpret_cast<const unsigned char*>(block.data()), block.size());
  flush(out);
  return memory;
}

TEST(PutTextLines, WritesWhatTheLineLoopWrites) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL; a plain literal would make a string that ends at the
  // first one.
  const std::string blocks[] = {
      "",
      "AB\r\nDE\r\n",
      "AB\r\nDE",
      "AB\r",
      "\r",
      "\n",
      "\r\n",
      "\r\r\n",
      "\n\r\n\n",
      "A\rB\r\nC\nD\r\n",
      "\r\nA\r\n\r\n",
      "A\n\r",
      "A\r\r",
      "A\r\n\nB\r\n",
      "AB\0CD\r\nE\r\n"s,
      "\0\r\n\0"s,
      "A\r\0\nB\r\nC"s,
      "A\0\r\r\n\n"s,
      "tail\0\r"s,
      "A\nB\0C\nD"s,
      // Runs longer than the sixteen bytes compared at a time, with the
      // special bytes on both sides of the boundaries.
      "0123456789abcde\r\n0123456789abcdef\n\r\n0123456789abcd\r\r\nxyz",
      "0123456789abcdef\r\n0123456789ab\0cdef\r\n\n0123456789abcdef"s,
      std::string(40, '\n') + "\r\n" + std::string(40, 'x') + "\r",
  };
  for (const std::string& block : blocks) {
    for (LineEnds ends : {LineEnds::crlf, LineEnds::lf}) {
      EXPECT_EQ(lines_by_writer(block, ends), lines_by_loop(block, ends))
          << testing::PrintToString(block) << (ends == LineEnds::crlf ? " (CR LF)" : " (LF)");
    }
  }
}

TEST(PutTextLines, LongTextsCrossTheOutputBuffer) {
  std::string block;
  // Pieces of 0 to 89 letters, so that line ends fall at shifting places in the buffer. Every
  // seventeenth ends in a lone LF, which joins it to the next piece; the others end in CR LF.
  for (int i = 0; block.size() < 3 * Output::capacity; ++i) {
    block += std::string(static_cast<std::size_t>(i % 90), static_cast<char>('a' + i % 26));
    block += i % 17 == 0 ? "\n" : "\r\n";
  }
  for (LineEnds ends : {LineEnds::crlf, LineEnds::lf})
    EXPECT_EQ(lines_by_writer(block, ends), lines_by_loop(block, ends));
}

// The characters just outside a to z and A to Z, such as the backquote, the brace and the at sign,
// must stay as they are, and so must bytes above 0x7F.
TEST(UpperCopy, UpperCasesAsciiLettersOnly) {
  struct Case {
    std::string src, upper;
  } cases[] = {
      {"note_1.msg", "NOTE_1.MSG"},
      {"", ""},
      {"\x83g", "\x83G"}, // the second byte of a double-byte character changes too
      {"az{`@AZ\xE1", "AZ{`@AZ\xE1"},
  };
  for (const Case& c : cases) {
    char dest[64];
    upper_copy(dest, c.src.c_str());
    EXPECT_EQ(std::string(dest), c.upper);
  }
  // Source and destination may be the same buffer. It is an array and not a pointer to a literal
  // because it is written to.
  char same[] = "Mixed.Bbs";
  upper_copy(same, same);
  EXPECT_STREQ(same, "MIXED.BBS");
}

} // namespace
} // namespace zudezuv
