// What a run says of the data files it could not open: one line on standard
// error for each, the exit status 3, and the listing on standard output
// exactly as the rules have it without that file. And the names found as
// MS-DOS finds them, whatever their case.
#include "e2e/data_sets.h"
#include "e2e/json_lines.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;

// What every listing prints without `file` of the data sets.
std::string listing_without(const std::string& file, const std::string& switch_word) {
  if (file == "BBS/N.BAS" || file == "BBS/N.IDX")
    return switch_word == "/BI"   ? notes_index("Board", "Display", false)
           : switch_word == "/BA" ? notes_all("Board", "Display", false)
                                  : data_set_listing(switch_word);
  if (file == "BBS/N.CMP")
    return switch_word == "/BA" ? notes_all("Board", "Display", true, false)
                                : data_set_listing(switch_word);
  if (file == "BBS/N.MSG")
    return switch_word == "/BI"   ? notes_index("")
           : switch_word == "/BA" ? notes_all("")
                                  : data_set_listing(switch_word);
  if (file == "OTHERS/ALIAS.BBS")
    return switch_word == "/BI"   ? notes_index("Board", "N")
           : switch_word == "/BA" ? notes_all("Board", "N")
                                  : data_set_listing(switch_word);
  if (file == "LIB/FILER.IDX")
    return switch_word == "/FI"   ? library_dir_form(false)
           : switch_word == "/FA" ? library_browse_form(false)
                                  : data_set_listing(switch_word);
  if (file == "LIB/FILER.CMP")
    return switch_word == "/FA" ? library_browse_form(true, false) : data_set_listing(switch_word);
  if (file == "TALK/R1.IDX")
    return switch_word == "/TA" || switch_word == "/TI" ? talk_room(false, true, false)
                                                        : data_set_listing(switch_word);
  return switch_word == "/TA"   ? talk_room(false, false)
         : switch_word == "/TI" ? talk_room(true, false)
                                : data_set_listing(switch_word);
}

// Whether `switch_word` reads `file`: /BI has no use for the note texts nor
// /FI for the descriptions.
bool reads(const std::string& file, const std::string& switch_word) {
  if (file == "BBS/N.CMP")
    return switch_word == "/BA";
  if (file == "LIB/FILER.CMP")
    return switch_word == "/FA";
  const std::string dir = file.substr(0, file.find('/'));
  if (dir == "BBS" || dir == "OTHERS")
    return switch_word == "/BA" || switch_word == "/BI";
  if (dir == "LIB")
    return switch_word == "/FA" || switch_word == "/FI";
  return switch_word == "/TA" || switch_word == "/TI";
}

// `path` with the letters of its last part in lower case.
std::string lower_cased_name(const std::string& path) {
  fs::path p(path);
  std::string name = p.filename().string();
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (p.parent_path() / name).string();
}

// Each file of the data sets in turn, as each case leaves it, under every
// switch: the exact standard error, the status, and standard output as the
// listing without the file (or, where the file is still found, the whole
// listing).
TEST(FileMessages, EachFileThatCannotBeOpenedIsNamedOnceAndTheStatusIs3) {
  const bool superuser = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> apply;
    // The message after "zudezuv: PATH: "; empty when the file is read.
    std::function<std::string(const std::string& path)> reason;
    bool found; // the listing is the whole one
  } cases[] = {
      {"missing", [](const std::string& path) { fs::remove(path); },
       [](const std::string&) { return "No such file or directory"; }, false},
      {"empty", [](const std::string& path) { fixture::write_file(path, ""); },
       [](const std::string&) { return ""; }, false},
      {"a directory",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
         fixture::write_file(path + "/inside", "data");
       },
       [](const std::string&) { return "not a regular file"; }, false},
      // Opening a FIFO that nobody writes to would wait for ever.
      {"a FIFO",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       [](const std::string&) { return "not a regular file"; }, false},
      // /dev/zero never ends: a line file or base-note table of it would list
      // records for ever.
      {"a device",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
       },
       [](const std::string&) { return "not a regular file"; }, false},
      {"a symbolic link to itself",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink(fs::path(path).filename(), path);
       },
       [](const std::string&) { return "Too many levels of symbolic links"; }, false},
      // (The superuser reads it all the same; the case then shows nothing.)
      {"unreadable",
       [&](const std::string& path) {
         if (!superuser) {
           ASSERT_EQ(::chmod(path.c_str(), 0), 0);
         }
       },
       [&](const std::string&) { return superuser ? "" : "Permission denied"; }, superuser},
      {"its name in lower case",
       [](const std::string& path) { fs::rename(path, lower_cased_name(path)); },
       [](const std::string&) { return ""; }, true},
      // The exact name wins over one in other case, here an empty file.
      {"beside the same name in lower case",
       [](const std::string& path) { fixture::write_file(lower_cased_name(path), ""); },
       [](const std::string&) { return ""; }, true},
      // n.IDX and n.idx both match N.IDX, and neither is read.
      {"two names that differ from it only in case",
       [](const std::string& path) {
         const std::string lower = lower_cased_name(path);
         const std::string upper_extension =
             lower.substr(0, lower.rfind('.')) + path.substr(path.rfind('.'));
         fs::copy_file(path, upper_extension);
         fs::rename(path, lower);
       },
       [](const std::string& path) {
         const std::string lower = fs::path(lower_cased_name(path)).filename().string();
         const std::string upper_extension =
             lower.substr(0, lower.rfind('.')) + path.substr(path.rfind('.'));
         return "2 names differ from it only in case (" + upper_extension + ", " + lower +
                "); none was read";
       },
       false},
  };
  for (const std::string& file : data_set_files) {
    for (const Case& c : cases) {
      DataSets sets;
      const std::string path = sets.path(file);
      c.apply(path);
      const std::string reason = c.reason(path);
      for (const std::string& switch_word : every_switch) {
        SCOPED_TRACE(file + " " + c.what + ", " + switch_word);
        ToolRun run = sets.run(switch_word);
        const bool told = !reason.empty() && reads(file, switch_word);
        EXPECT_EQ(run.err, told ? "zudezuv: " + path + ": " + reason + "\n" : "");
        EXPECT_EQ(run.status, told ? 3 : 0);
        EXPECT_EQ(run.out,
                  c.found ? data_set_listing(switch_word) : listing_without(file, switch_word));
      }
    }
  }
}

// A directory word without its final '/': the message asks about the path
// with one where that path is there, once in the run, on the first file's
// message; the other files of that directory are named without it.
TEST(FileMessages, ADirectoryWordWithoutItsSlashGetsAHint) {
  DataSets sets;
  const std::string root = sets.path("");
  auto hinted = [&](const std::string& path, const std::string& dir) {
    return "zudezuv: " + root + path + ": No such file or directory (did you mean " + root + dir +
           " ?)\n";
  };
  const struct {
    std::vector<std::string> args;
    std::string err, out;
  } cases[] = {
      {{"/BI", "N", root + "BBS", root + "OTHERS/"},
       hinted("BBSN.MSG", "BBS/") + not_found({root + "BBSN.BAS", root + "BBSN.IDX"}),
       notes_index("", "Display", false)},
      {{"/BA", "N", root + "BBS/", root + "OTHERS"},
       hinted("OTHERSALIAS.BBS", "OTHERS/"),
       notes_all("Board", "N")},
      // Two directory words, two hints.
      {{"/BI", "N", root + "BBS", root + "OTHERS"},
       hinted("OTHERSALIAS.BBS", "OTHERS/") + hinted("BBSN.MSG", "BBS/") +
           not_found({root + "BBSN.BAS", root + "BBSN.IDX"}),
       notes_index("", "N", false)},
      {{"/FA", root + "LIB"},
       hinted("LIBFILER.IDX", "LIB/") + not_found({root + "LIBFILER.CMP"}),
       ""},
      {{"/TI", "1", root + "TALK"}, hinted("TALKR1.IDX", "TALK/"), ""},
      // No hint where the path with a '/' is not there either.
      {{"/FI", root + "NONE"}, not_found({root + "NONEFILER.IDX"}), library_dir_form(false)},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
    EXPECT_EQ(run.status, 3) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.args);
  }
}

// A copy whose names were all lower-cased on the way, its directories'
// too, lists as the original, and the export tells which name it read.
TEST(FileMessages, ALowerCasedCopyListsAsTheOriginal) {
  DataSets sets;
  for (const std::string& file : data_set_files)
    fs::rename(sets.path(file), lower_cased_name(sets.path(file)));
  for (const std::string dir : {"BBS", "OTHERS", "LIB", "TALK"})
    fs::rename(sets.path(dir), lower_cased_name(sets.path(dir)));
  for (const std::string& switch_word : every_switch) {
    ToolRun run = sets.run(switch_word);
    EXPECT_EQ(run.err, "") << switch_word;
    EXPECT_EQ(run.status, 0) << switch_word;
    EXPECT_EQ(run.out, data_set_listing(switch_word)) << switch_word;
  }
  const std::vector<json> objects = json_export(sets.command("/FA"));
  ASSERT_FALSE(objects.empty());
  const std::string read = sets.path("lib/filer.idx");
  EXPECT_EQ(objects[0]["files"]["index_file"], sets.path("LIB/FILER.IDX"));
  EXPECT_EQ(objects[0]["file_status"]["index_file"],
            json({{"path", read}, {"opened", true}, {"size", fs::file_size(read)}}));
}

} // namespace
} // namespace zudezuv::e2e
