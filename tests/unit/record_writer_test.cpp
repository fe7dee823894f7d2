#include "json/json_values.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace zudezuv::json {
namespace {

// What a record holds, for both ways of writing it.
struct Fields {
  std::string_view kana = "\x82\xa0\x82\xa2 ok";            // converted
  std::string_view ibm = "\xed\x40";                        // a code that does not come back
  std::string_view with_nul = std::string_view("ab\0c", 4); // stored bytes beyond its text
  std::string long_text = std::string(3 * short_text, 'x') + "\"\r\n\x82\xa0";
  PackedDate date{1990, 1, 2};
  PackedTime time{20, 0, 34};
};

void write_with_free_functions(ExportWork& work, const Fields& f) {
  begin_record(work, "r");
  write_int(work, "n", -12);
  write_host_text(work, "kana", f.kana);
  write_host_text(work, "ibm", f.ibm);
  write_host_text(work, "nul", f.with_nul.substr(0, 2), f.with_nul);
  write_time(work, "t", f.time);
  write_date(work, "d", f.date);
  write_datetime(work, "dt", f.date, f.time);
  write_host_text(work, "long", f.long_text);
  write_bool(work, "b", true);
  end_record(work);
}

void write_with_record_writer(ExportWork& work, const Fields& f) {
  RecordWriter record(work, "r");
  record.write_int("n", -12);
  record.write_host_text("kana", f.kana);
  record.write_host_text("ibm", f.ibm);
  record.write_host_text("nul", f.with_nul.substr(0, 2), f.with_nul);
  record.write_time("t", f.time);
  record.write_date("d", f.date);
  record.write_datetime("dt", f.date, f.time);
  record.write_host_text("long", f.long_text);
  record.write_bool("b", true);
  record.end();
}

// A record written through a cursor of its own comes out as the export's
// free functions write it, wherever in the output's buffer it begins: its
// members that do not fit what is left of the buffer, and a long text
// written through the work's writer in between, included.
TEST(RecordWriter, WritesWhatTheFreeFunctionsWriteWhereverTheBufferEnds) {
  const Fields fields;
  std::string expected;
  {
    auto out = std::make_unique<Output>();
    attach_memory(*out, expected, LineEnds::lf);
    auto work = std::make_unique<ExportWork>(*out);
    write_with_free_functions(*work, fields);
    ASSERT_TRUE(flush(*out));
  }
  ASSERT_NE(expected.find("\"ibm_bytes\":\"ed40\""), std::string::npos) << expected;
  ASSERT_NE(expected.find("\"nul_bytes\":\"61620063\""), std::string::npos) << expected;
  for (const std::size_t left :
       {Output::capacity, Output::capacity - 1, std::size_t{600}, std::size_t{300}, std::size_t{40},
        std::size_t{5}, std::size_t{1}}) {
    std::string memory;
    auto out = std::make_unique<Output>();
    attach_memory(*out, memory, LineEnds::lf);
    const std::string before(Output::capacity - left, '.');
    put(*out, before);
    auto work = std::make_unique<ExportWork>(*out);
    write_with_record_writer(*work, fields);
    write_with_record_writer(*work, fields); // its dates and time now remembered
    ASSERT_TRUE(flush(*out));
    EXPECT_EQ(memory, before + expected + expected) << left << " bytes left";
  }
}

// A member written past the room it asked for stops a debug build.
TEST(RecordWriterDeathTest, AMemberPastItsRoomIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the rooms are checked in a debug build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::string memory;
        auto out = std::make_unique<Output>();
        attach_memory(*out, memory, LineEnds::lf);
        auto work = std::make_unique<ExportWork>(*out);
        RecordWriter record(*work, "r");
        record.member("n", 4, [](char* d) { return bool_into(d, false); });
      },
      "past the room");
#endif
}

} // namespace
} // namespace zudezuv::json
