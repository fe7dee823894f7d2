// zudezuv-host list on the fixture host and on copies laid out otherwise:
// what it finds, what each row says, and its statuses.
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

using nlohmann::json;

// Runs the host program as a separate process and checks its exit status, standard error and
// standard output, so that the tests see what a user would see. Each test first lays out a
// directory tree below a temporary root, sometimes renames parts of it, then runs the list verb.
// JSON output is split into one object per line and the table into text lines. In both forms index
// 0 is the host record or the heading, and data set i of the expected order stands at index i + 1.
// An incomplete host still gets its full listing, with status 3 to mark it.
ToolRun run_host(const std::vector<std::string>& args) {
  return run_program(ZUDEZUV_HOST_BINARY, args);
}

// Each line must be a whole JSON document. json::parse throws on anything else, a blank line
// included, and that fails the calling test. The newline that ends the output adds no extra
// element.
std::vector<json> lines_of(const std::string& out) {
  std::vector<json> objects;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);)
    objects.push_back(json::parse(line));
  return objects;
}

// The root member is constructed before the constructor body runs, so its path is ready when the
// fixture is written into it.
struct FixtureHost {
  fixture::TempDir root;
  FixtureHost() { fixture::write_fixture_host(root.path); }
};

TEST(HostList, FindsEveryDataSetOfTheFixtureHostInOrder) {
  FixtureHost host;
  const ToolRun run = run_host({"list", "--json", host.root.dir()});
  // chat has no title file and room 07 no user file.
  EXPECT_EQ(run.status, 3);
  // The whole of standard error is compared, so an additional message fails the test as much as a
  // missing one. The damaged library further down adds no message here.
  EXPECT_EQ(run.err,
            "zudezuv-host: " + host.root.dir() + "BBS/chat.MSG: No such file or directory\n" +
                "zudezuv-host: " + host.root.dir() + "TALK/R07.USR: No such file or directory\n");
  const std::vector<json> lines = lines_of(run.out);
  // One host record and eight data sets. ASSERT rather than EXPECT, because the indexing below
  // would run past the end of a shorter vector.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0]["record"], "host");
  EXPECT_EQ(lines[0]["bbs"]["found"], "exact");
  // Kinds come in the order notes, library, talk. Within a kind the names stand in byte order:
  // ".." first, capitals before small letters, and "07" before "7", which stay two separate rooms
  // although their numbers are equal.
  const struct {
    const char* kind;
    const char* name;
    bool complete;
  } rows[] = {
      {"notes", "..", true},    {"notes", "GENERAL", true},  {"notes", "a%b c", true},
      {"notes", "chat", false}, {"library", "SAMPLE", true}, {"library", "tools", false},
      {"talk", "07", false},    {"talk", "7", true},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const json& row = lines[i + 1];
    EXPECT_EQ(row["kind"], rows[i].kind) << i;
    EXPECT_EQ(row["name"], rows[i].name) << i;
    EXPECT_EQ(row["complete"], rows[i].complete) << rows[i].name;
  }
  const json& general = lines[2];
  EXPECT_EQ(general["display_name"], "総合");
  EXPECT_EQ(general["title"], "総合掲示板");
  EXPECT_EQ(general["threads"], 2);
  EXPECT_EQ(general["notes"], 3);
  EXPECT_EQ(general["first_date"]["iso"], "1994-03-01");
  EXPECT_EQ(general["last_date"]["iso"], "1995-12-31");
  EXPECT_EQ(general["command"],
            "zudezuv /BA GENERAL " + host.root.dir() + "BBS/ " + host.root.dir() + "OTHERS/");
  // The command is meant to be pasted into a shell, so a name with a space is quoted, while
  // GENERAL above stays bare.
  EXPECT_EQ(lines[3]["command"],
            "zudezuv /BA 'a%b c' " + host.root.dir() + "BBS/ " + host.root.dir() + "OTHERS/");
  EXPECT_EQ(lines[4]["display_name"], "Chat room"); // the alias list matches in any case
  const json& sample = lines[5];
  EXPECT_EQ(sample["entries"], 2);
  EXPECT_EQ(sample["total_size"], 3345);
  EXPECT_EQ(sample["last_date"]["iso"], "1997-05-02");
  // This is why tools is not complete: its files are there, but one ends in a partial record.
  EXPECT_EQ(lines[6]["files"][0]["partial_record"], true);
  EXPECT_EQ(lines[8]["label"], "lab7");
  EXPECT_EQ(lines[8]["lines"], 2);
  EXPECT_EQ(lines[8]["users"], 1);
  EXPECT_EQ(lines[7]["title"], "Oh seven");
}

TEST(HostList, TableAlignsByDisplayWidthAndEndsEachRowWithItsCommand) {
  FixtureHost host;
  const ToolRun run = run_host({"list", host.root.dir()});
  EXPECT_EQ(run.status, 3);
  std::vector<std::string> lines;
  std::istringstream stream(run.out);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  // The heading takes the place of the host record, so the row numbers agree with those of the
  // JSON test.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_TRUE(lines[0].starts_with("KIND     NAME     LABEL"));
  // "総合" is two wide characters: four columns, six bytes.
  const std::string general = lines[2];
  // Seven spaces after four columns make eleven, which is the nine of "Chat room" plus a gap of
  // two. Padding counted in bytes would leave only five spaces here.
  EXPECT_NE(general.find("総合       総合掲示板"), std::string::npos) << general;
  EXPECT_TRUE(general.ends_with("zudezuv /BA GENERAL " + host.root.dir() + "BBS/ " +
                                host.root.dir() + "OTHERS/"));
  // The table names a missing file relative to the root, unlike the messages on standard error,
  // which give the full path.
  EXPECT_NE(lines[4].find("missing BBS/chat.MSG"), std::string::npos) << lines[4];
  EXPECT_NE(lines[6].find("damaged FILER/tools/filer.idx"), std::string::npos) << lines[6];
  EXPECT_NE(lines[7].find("missing TALK/R07.USR"), std::string::npos) << lines[7];
}

TEST(HostList, FindsTheDirectoriesInAnyCaseOrWhereTheyAreNamed) {
  fixture::TempDir lower;
  fixture::write_fixture_host(lower.path / "copy");
  for (const char* dir : {"BBS", "OTHERS", "FILER", "TALK"}) {
    std::string name = dir;
    for (char& c : name)
      c = static_cast<char>(std::tolower(c));
    std::filesystem::rename(lower.path / "copy" / dir, lower.path / "copy" / name);
  }
  const std::string root = lower.dir() + "copy/";
  const std::vector<json> found = lines_of(run_host({"list", "--json", root}).out);
  ASSERT_EQ(found.size(), 9u);
  // The path must carry the name as it is on disk, not the capital spelling that was looked for.
  EXPECT_EQ(found[0]["talk"]["found"], "other_case");
  EXPECT_EQ(found[0]["talk"]["path"], root + "talk/");
  // The display name comes from the alias list, so this also shows that the renamed "others"
  // directory was read.
  EXPECT_EQ(found[2]["display_name"], "総合");

  // Named directly: the directories moved apart, ROOT holding none of them.
  fixture::TempDir apart;
  // A rename cannot cross file systems and throws if it tries, so both temporary directories must
  // lie on the same one.
  std::filesystem::rename(lower.path / "copy" / "bbs", apart.path / "boards");
  std::filesystem::rename(lower.path / "copy" / "others", apart.path / "o");
  // Covers both ways to give an option its value, as the next argument and after "=". One
  // directory is given without its final slash and one with it; the command expected below has a
  // slash after both.
  const ToolRun run = run_host(
      {"list", "--json", "--bbs", apart.dir() + "boards", "--others=" + apart.dir() + "o/", root});
  const std::vector<json> named = lines_of(run.out);
  // Still nine: the library and talk directories are found below the root, beside the two that
  // were named.
  ASSERT_EQ(named.size(), 9u);
  EXPECT_EQ(named[0]["bbs"]["found"], "given");
  EXPECT_EQ(named[2]["command"],
            "zudezuv /BA GENERAL " + apart.dir() + "boards/ " + apart.dir() + "o/");
}

// Needs a file system that tells case apart; elsewhere "Talk" and "talk" would be one directory
// and nothing would be ambiguous.
TEST(HostList, TwoNamesInOtherCaseAndNoExactOneAreNeitherUsed) {
  fixture::TempDir root;
  fixture::write_fixture_host(root.path);
  std::filesystem::rename(root.path / "TALK", root.path / "talk");
  std::filesystem::create_directory(root.path / "Talk");
  const ToolRun run = run_host({"list", "--json", root.dir()});
  EXPECT_EQ(run.status, 3);
  // Searched for rather than compared whole, since the missing title file of chat is reported as
  // well. The two names are expected in byte order, "Talk" before "talk".
  EXPECT_NE(run.err.find("zudezuv-host: " + root.dir() +
                         ": 2 names differ from TALK only in case (Talk, talk); none was used\n"),
            std::string::npos)
      << run.err;
  const std::vector<json> lines = lines_of(run.out);
  EXPECT_EQ(lines[0]["talk"]["found"], "ambiguous");
  // The host record, four boards and two libraries are left.
  EXPECT_EQ(lines.size(), 7u); // no room
}

TEST(HostList, ProgressOnlyWhenAskedForOffATerminal) {
  FixtureHost host;
  const ToolRun asked = run_host({"list", "--progress", "-j", "2", host.root.dir()});
  EXPECT_EQ(asked.status, 3);
  std::vector<std::string> lines;
  std::istringstream stream(asked.err);
  for (std::string line; std::getline(stream, line);) {
    // Messages about missing files share standard error with the progress lines, so they are
    // dropped before counting.
    if (line.find(": No such file or directory") == std::string::npos)
      lines.push_back(line);
  }
  // One line per data set, in their order, each naming its kind as list
  // does, then the last one.
  const char* done[] = {"board ..",       "board GENERAL", "board 'a%b c'", "board chat",
                        "library SAMPLE", "library tools", "room 07",       "room 7"};
  ASSERT_EQ(lines.size(), std::size(done) + 1) << asked.err;
  // Sizes and speeds vary from run to run and are matched only by shape; the count and the name
  // are matched exactly. The inner replace escapes "." and "%", turning "board .." into "board
  // \.\.", since a bare dot would accept any character.
  for (std::size_t i = 0; i < std::size(done); ++i)
    EXPECT_TRUE(std::regex_match(
        lines[i], std::regex("zudezuv-host: " + std::to_string(i + 1) +
                             R"(/8 data sets, [0-9.]+/[0-9.]+ MB, [0-9.]+ MB/s, )" +
                             std::regex_replace(done[i], std::regex(R"([.%])"), R"(\$&)"))))
        << lines[i];
  EXPECT_TRUE(std::regex_match(lines.back(),
                               std::regex(R"(zudezuv-host: 8 data sets, [0-9.]+ MB in [0-9.]+ s)")))
      << lines.back();
  // --quiet wins over --progress, wherever it stands.
  const ToolRun quiet = run_host({"list", "--quiet", "--progress", host.root.dir()});
  EXPECT_EQ(quiet.err.find("data sets"), std::string::npos) << quiet.err;
  // Neither the progress option nor the number of jobs may change the listing itself.
  EXPECT_EQ(quiet.out, asked.out);
}

// Counts say "1 thread" for one; a date that is no date (month 15, day 0)
// is counted apart, never an end of the range.
TEST(HostList, CountsInTheSingularAndImpossibleDatesApart) {
  fixture::TempDir root;
  fixture::Note one;
  one.record.year = 1999;
  one.record.month = 15;
  fixture::Note two;
  two.record.year = 1996;
  two.record.month = 2;
  // 1996 is a leap year, so 29 February is a real date and has to be accepted.
  two.record.day = 29;
  fixture::write_note_file_set(root.path / "BBS", "ONE", fixture::lay_out_threads({{one, two}}));
  // Month and day are both 0, and this is the only line of the room, which leaves it without any
  // date to make a range from.
  const fixture::TalkLine lines[] = {{"a", {2000, 0, 0, 0, 0, 0}, "when?"}};
  const fixture::TalkUser users[] = {{"a", "A", 0}};
  fixture::write_talk_room(root.path / "TALK", "1", fixture::talk_line_file("t", lines),
                           fixture::talk_user_file("l", users));
  const ToolRun table = run_host({"list", root.dir()});
  EXPECT_EQ(table.status, 3) << table.err; // ONE.MSG and OTHERS/ALIAS.BBS are missing
  // The one possible date is both the first and the last.
  EXPECT_NE(table.out.find("1 thread, 2 notes, 1 impossible date  1996-02-29  1996-02-29"),
            std::string::npos)
      << table.out;
  EXPECT_TRUE(std::regex_search(table.out, std::regex("1 line, 1 user, 1 impossible date +- +- ")))
      << table.out;
  const std::vector<json> rows = lines_of(run_host({"list", "--json", root.dir()}).out);
  // The host record, board ONE and room 1, in that order.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]["impossible_dates"], 1);
  EXPECT_EQ(rows[1]["first_date"]["iso"], "1996-02-29");
  EXPECT_EQ(rows[2]["impossible_dates"], 1);
  // With no possible date the JSON value is null, where the table shows "-".
  EXPECT_TRUE(rows[2]["first_date"].is_null());
}

TEST(HostList, UsageMistakesAndAnEmptyDirectory) {
  fixture::TempDir empty;
  FixtureHost host;
  // Status 2 stands for a mistake in the arguments, 3 for a root that cannot be listed. The "x/"
  // cases expect the complaint about the verb or option, not about a missing directory. A root
  // given as "FILER" is reported as "FILER/", with the hint that the directory above it may be the
  // real root.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{},
       2,
       "zudezuv-host: no verb given: list, export, site or db (try 'zudezuv-host --help')\n"},
      {{"lost", "x/"},
       2,
       "zudezuv-host: unknown verb 'lost' (the verbs are list, export, site, db) (try "
       "'zudezuv-host "
       "--help')\n"},
      {{"list"}, 2, "zudezuv-host: list takes ROOT/ (try 'zudezuv-host --help')\n"},
      {{"list", "-j", "0", "x/"},
       2,
       "zudezuv-host: option '-j' needs a number of jobs from 1 to 1024 (try 'zudezuv-host "
       "--help')\n"},
      {{"list", "--colour", "x/"},
       2,
       "zudezuv-host: unknown option '--colour' (try 'zudezuv-host --help')\n"},
      {{"list", empty.dir()},
       3,
       "zudezuv-host: " + empty.dir() +
           ": no BBS, OTHERS, FILER or TALK directory (is this the root of a host?)\n"},
      {{"list", empty.dir() + "none/"},
       3,
       "zudezuv-host: " + empty.dir() + "none/: No such file or directory\n"},
      {{"list", host.root.dir() + "BBS/"},
       3,
       "zudezuv-host: " + host.root.dir() +
           "BBS/: no BBS, OTHERS, FILER or TALK directory (it holds a host's files itself: is "
           "the host's root the directory above it, " +
           host.root.dir() + " ?)\n"},
      {{"list", host.root.dir() + "FILER"},
       3,
       "zudezuv-host: " + host.root.dir() +
           "FILER/: no BBS, OTHERS, FILER or TALK directory (it holds a host's files itself: is "
           "the host's root the directory above it, " +
           host.root.dir() + " ?)\n"},
  };
  // The expected message labels a failed status check, to tell which case it was.
  for (const auto& c : cases) {
    const ToolRun run = run_host(c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

} // namespace
} // namespace zudezuv::e2e
