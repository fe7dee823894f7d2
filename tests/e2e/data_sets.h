// Small well-formed data sets of all three viewers in one directory tree, the
// command line of every listing over them, and what each listing prints:
//   BBS/N.BAS N.IDX N.CMP N.MSG  OTHERS/ALIAS.BBS   a note file set of two threads
//   LIB/FILER.IDX FILER.CMP                          a library of two entries
//   TALK/R1.IDX R1.USR                               a room of two users and two lines
// Tests damage one file at a time and compare with what the rules say then.
#pragma once

#include "e2e/run_tool.h"
#include "fixture/fixture.h"

#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::e2e {

// Every file of the three data sets, relative to the root of the tree.
inline const std::vector<std::string> data_set_files = {
    "BBS/N.BAS",     "BBS/N.IDX",     "BBS/N.CMP",   "BBS/N.MSG",   "OTHERS/ALIAS.BBS",
    "LIB/FILER.IDX", "LIB/FILER.CMP", "TALK/R1.IDX", "TALK/R1.USR",
};

inline const std::vector<std::string> every_switch = {"/BA", "/BI", "/FA", "/FI", "/TA", "/TI"};

struct DataSets {
  fixture::TempDir root;

  // Writes the three data sets. With `copies` above 1, every thread, entry
  // and spoken line appears that many times over (the files' records
  // repeated), for listings larger than the output buffer.
  explicit DataSets(int copies = 1);

  std::string path(std::string_view file) const { return root.dir() + std::string(file); }

  // The command line of `switch_word` over these data sets.
  std::vector<std::string> command(std::string_view switch_word) const;

  ToolRun run(std::string_view switch_word, const RunOptions& options = {}) const {
    return run_zudezuv(command(switch_word), options);
  }
};

// What the note listings print of the note file set with the given title and
// display name; without the index (or the base-note table) `/BI` has its
// headings and end line and `/BA` nothing; without the note text file every
// text is empty.
std::string notes_index(std::string_view title = "Board", std::string_view display = "Display",
                        bool with_records = true);
std::string notes_all(std::string_view title = "Board", std::string_view display = "Display",
                      bool with_records = true, bool with_texts = true);

// What the library listings print; without FILER.CMP the descriptions are
// empty, without FILER.IDX `/FI` has its heading and `/FA` nothing.
std::string library_dir_form(bool with_index = true);
std::string library_browse_form(bool with_index = true, bool with_store = true);

// What the talk listing prints; without the user file only the blank line
// and the spoken lines, without the line file nothing at all.
std::string talk_room(bool text_only, bool with_users = true, bool with_lines = true);

// The listing of `switch_word` over the unchanged data sets.
std::string data_set_listing(std::string_view switch_word);

} // namespace zudezuv::e2e
