// What a run says of the words typed after the switch: words past its
// parameters, parameters left out, and near misses of a data file that is
// not there. Standard output and the status stay what the listing gives
// without these lines; only standard error tells more.
#include "e2e/data_sets.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string err;
  std::string out;
  int status;
  std::string locale = "C";
};

void run_cases(const DataSets& sets, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " in " + c.locale);
    ToolRun run = run_zudezuv(c.args, {.cwd = sets.path(""), .env = {"LC_ALL=" + c.locale}});
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out == c.out) << run.out;
    EXPECT_EQ(run.status, c.status);
  }
}

// Each word past the parameters gets one line; an option that the program
// takes is told to come before the switch. The listing is that of the
// command without the words.
TEST(TypedWords, AWordPastTheParametersIsNamed) {
  const DataSets sets;
  const std::string options_first = "(options come before the switch: zudezuv ";
  run_cases(sets, {
                      {{"/FI", "LIB/", "--utf-8"},
                       "zudezuv: ignored word '--utf-8' " + options_first + "--utf-8 /FI ...)\n",
                       data_set_listing("/FI"),
                       0},
                      {{"/FI", "LIB/", "--utf-8"},
                       "zudezuv: ignored word '--utf-8' " + options_first + "--utf-8 /FI \u2026)\n",
                       data_set_listing("/FI"),
                       0,
                       "C.UTF-8"},
                      {{"/FI", "LIB/", "extra", "words"},
                       "zudezuv: ignored word 'extra'\nzudezuv: ignored word 'words'\n",
                       data_set_listing("/FI"),
                       0},
                      {{"/TA", "1", "TALK/", "--exact", "--help"},
                       "zudezuv: ignored word '--exact' " + options_first + "--exact /TA ...)\n" +
                           "zudezuv: ignored word '--help' " + options_first + "--help /TA ...)\n",
                       data_set_listing("/TA"),
                       0},
                      {{"/BI", "N", "BBS/", "OTHERS/", "--bogus", "/BA", ""},
                       "zudezuv: ignored word '--bogus'\nzudezuv: ignored word '/BA'\n"
                       "zudezuv: ignored word ''\n",
                       data_set_listing("/BI"),
                       0},
                      // Said before the file messages, which follow as ever.
                      {{"/FA", "NONE/", "x\ty"},
                       "zudezuv: ignored word 'x\\ty'\n"
                       "zudezuv: NONE/FILER.IDX: No such file or directory\n"
                       "zudezuv: NONE/FILER.CMP: No such file or directory\n",
                       "",
                       3},
                  });
}

// Fewer words than the switch takes: one line names what is missing and the
// files then looked for in the current directory; an empty word typed is no
// word left out.
TEST(TypedWords, AParameterLeftOutIsNamed) {
  const DataSets sets;
  const std::string notes = " (zudezuv /BI NAME BBSDIR/ OTHERSDIR/); reading ";
  run_cases(
      sets,
      {
          {{"/BI", "N", "BBS/"},
           "zudezuv: /BI needs the OTHERS directory" + notes +
               "ALIAS.BBS in the current directory\n" +
               "zudezuv: ALIAS.BBS: No such file or directory\n",
           notes_index("Board", "N"),
           3},
          {{"/BI"},
           "zudezuv: /BI needs the note file's name, the BBS directory and the OTHERS directory" +
               notes + "ALIAS.BBS, .MSG, .BAS and .IDX in the current directory\n" +
               not_found({"ALIAS.BBS", ".MSG", ".BAS", ".IDX"}),
           notes_index("", "", false),
           3},
          {{"/BA", "N"},
           "zudezuv: /BA needs the BBS directory and the OTHERS directory (zudezuv /BA NAME "
           "BBSDIR/ OTHERSDIR/); reading ALIAS.BBS, N.MSG, N.BAS, N.IDX and N.CMP in the "
           "current directory\n" +
               not_found({"ALIAS.BBS", "N.MSG", "N.BAS", "N.IDX", "N.CMP"}),
           notes_all("", "N", false),
           3},
          {{"/FI"},
           "zudezuv: /FI needs the library directory (zudezuv /FI LIBDIR/); reading FILER.IDX in "
           "the current directory\n"
           "zudezuv: FILER.IDX: No such file or directory (did you mean LIB/ ?)\n",
           library_dir_form(false),
           3},
          {{"/FA"},
           "zudezuv: /FA needs the library directory (zudezuv /FA LIBDIR/); reading FILER.IDX and "
           "FILER.CMP in the current directory\n"
           "zudezuv: FILER.IDX: No such file or directory (did you mean LIB/ ?)\n"
           "zudezuv: FILER.CMP: No such file or directory\n",
           "",
           3},
          {{"/TA", "1"},
           "zudezuv: /TA needs the TALK directory (zudezuv /TA ROOM TALKDIR/); reading R1.IDX and "
           "R1.USR in the current directory\n" +
               not_found({"R1.IDX"}),
           "",
           3},
          {{"/TI"},
           "zudezuv: /TI needs the room number and the TALK directory (zudezuv /TI ROOM "
           "TALKDIR/); reading R.IDX and R.USR in the current directory\n" +
               not_found({"R.IDX"}),
           "",
           3},
          // The parameters are all there, if empty.
          {{"/BI", "N", "BBS/", ""},
           "zudezuv: ALIAS.BBS: No such file or directory\n",
           notes_index("Board", "N"),
           3},
      });
}

// A hint stands on the message's own line only where the directory holds
// what was likely meant, and once in the listing: on the first message, not
// on those of the other files, which would repeat it.
TEST(TypedWords, NearMissesGetAHint) {
  const DataSets sets;
  for (const char* board : {"GENERAL", "GAME", "GAMES"})
    for (const char* extension : {".MSG", ".BAS", ".IDX"})
      fixture::write_file(sets.path("BBS/") + board + extension, "");
  sets.root.write("TALK/R07.IDX", "");
  sets.root.write("TALK/R7.IDX", "");
  sets.root.write("TALK/r2.idx", "");
  sets.root.write("TALK/R123456789012345678901234567890.IDX", "");
  // Beside the rooms, files that are no room's: a note file set whose name
  // begins with an R, and names that an R and .IDX do not make a room of.
  for (const char* extension : {".MSG", ".BAS", ".IDX", ".CMP"})
    sets.root.write(std::string("TALK/ROOTNOTE") + extension, "");
  for (const char* name : {"R.IDX", "R1A.IDX", "R-1.IDX", "R 3.IDX", "R4.IDX.OLD", "R5.USR"})
    sets.root.write(std::string("TALK/") + name, "");
  // A BBS directory whose boards begin with an R, given as a TALK directory.
  for (const char* name : {"RULES", "RENTAL"})
    sets.root.write(std::string("BBS/") + name + ".IDX", "");
  sets.root.write("LIB/OLD/filer.idx", "");
  sets.root.write("LIB/EMPTY/README", "");
  // The hint on the first path's message only.
  auto hinted = [](const std::vector<std::string>& paths, const std::string& hint) {
    return "zudezuv: " + paths.front() + ": No such file or directory (" + hint + ")\n" +
           not_found({paths.begin() + 1, paths.end()});
  };
  auto board = [&](const std::string& name, const std::string& hint) {
    return Case{
        {"/BI", name, "BBS/", "OTHERS/"},
        hinted({"BBS/" + name + ".MSG", "BBS/" + name + ".BAS", "BBS/" + name + ".IDX"}, hint),
        notes_index("", name, false),
        3};
  };
  run_cases(
      sets,
      {
          board("GENERL", "did you mean GENERAL ?"),
          board("GNEERAL", "did you mean GENERAL ?"), // two letters swapped
          board("GAMS", "did you mean GAME or GAMES ?"),
          board("NN", "did you mean N ?"),
          {{"/BI", "ELSEWHERE", "BBS/", "OTHERS/"},
           not_found({"BBS/ELSEWHERE.MSG", "BBS/ELSEWHERE.BAS", "BBS/ELSEWHERE.IDX"}),
           notes_index("", "ELSEWHERE", false),
           3},
          // The FILER directory given as a library: the libraries in it.
          {{"/FA", "./"}, hinted({"./FILER.IDX", "./FILER.CMP"}, "did you mean ./LIB/ ?"), "", 3},
          // Its directories that hold a library, and only those.
          {{"/FI", "lib/EMPTY/../../"},
           hinted({"lib/EMPTY/../../FILER.IDX"}, "did you mean lib/EMPTY/../../LIB/ ?"),
           library_dir_form(false),
           3},
          {{"/FI", "LIB/EMPTY/"}, not_found({"LIB/EMPTY/FILER.IDX"}), library_dir_form(false), 3},
          // A room that is not there: the rooms of the TALK directory, in
          // the order of their numbers, however long.
          {{"/TA", "9", "TALK/"},
           hinted({"TALK/R9.IDX"},
                  "the rooms in TALK/ are 1, 2, 07, 7 and 123456789012345678901234567890"),
           "",
           3},
          {{"/TA", "9", "NONE/"}, not_found({"NONE/R9.IDX"}), "", 3},
          {{"/TI", "9", "BBS/"}, not_found({"BBS/R9.IDX"}), "", 3},
          // A directory in other case than typed is read, with no message.
          {{"/FI", "lib/"}, "", data_set_listing("/FI"), 0},
          {{"/TI", "1", "talk/"}, "", data_set_listing("/TI"), 0},
      });
  // In a copy of the board's directory in lower case, the boards as they
  // are named there.
  sets.root.write("COPY/general.msg", "");
  run_cases(sets, {{{"/BI", "GENRAL", "copy/", "OTHERS/"},
                    "zudezuv: copy/GENRAL.MSG: No such file or directory (did you mean general "
                    "?)\n" +
                        not_found({"copy/GENRAL.BAS", "copy/GENRAL.IDX"}),
                    notes_index("", "GENRAL", false),
                    3}});
}

// Rooms and libraries past a few are counted, not named.
TEST(TypedWords, LongListsInAHintAreCut) {
  const DataSets sets;
  for (int room = 2; room <= 12; ++room)
    sets.root.write("TALK/R" + std::to_string(room) + ".IDX", "");
  sets.root.write("TALK/r12.idx", ""); // the same room

  for (const char* library : {"A", "B", "C", "D", "E"})
    sets.root.write(std::string("FILER/") + library + "/FILER.IDX", "");
  run_cases(sets,
            {
                {{"/TI", "99", "TALK/"},
                 "zudezuv: TALK/R99.IDX: No such file or directory (the rooms in TALK/ are 1, 2, "
                 "3, 4, 5, 6, 7, 8, 9 and 3 more)\n",
                 "",
                 3},
                {{"/FI", "FILER/"},
                 "zudezuv: FILER/FILER.IDX: No such file or directory (did you mean FILER/A/, "
                 "FILER/B/, FILER/C/, FILER/D/ or FILER/E/ ?)\n",
                 library_dir_form(false),
                 3},
            });
  sets.root.write("FILER/F/FILER.IDX", "");
  run_cases(sets, {{{"/FI", "FILER/"},
                    "zudezuv: FILER/FILER.IDX: No such file or directory (did you mean FILER/A/, "
                    "FILER/B/, FILER/C/, FILER/D/ or one of the 2 other libraries in FILER/ ?)\n",
                    library_dir_form(false),
                    3}});
}

// zudezuv-json takes no output form: its export is always UTF-8.
TEST(TypedWords, TheExportSaysItIsAlwaysUtf8) {
  const DataSets sets;
  for (const char* option : {"--utf-8", "--exact"}) {
    ToolRun run = run_zudezuv_json({option, "/FI", sets.path("LIB/")});
    EXPECT_EQ(run.err, std::string("zudezuv-json: unknown option '") + option +
                           "' (the export is always UTF-8; try 'zudezuv-json --help')\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
  }
  ToolRun run = run_zudezuv_json({"/FI", sets.path("LIB/"), "--utf-8"});
  EXPECT_EQ(run.err, "zudezuv-json: ignored word '--utf-8'\n");
  EXPECT_EQ(run.out, run_zudezuv_json({"/FI", sets.path("LIB/")}).out);
  EXPECT_EQ(run.status, 0);
}

} // namespace
} // namespace zudezuv::e2e
