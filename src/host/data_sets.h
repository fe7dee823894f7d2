// The data sets of a host: its boards (note files), its libraries and its
// rooms, found in its directories whatever the case of their names, each
// with the directory words that the listings and exports take.
#pragma once

#include "host/host_layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::host {

enum class DataSetKind { notes, library, talk };

// "notes", "library", "talk": the kind's name in the manifest and the
// folder of its files in an export.
std::string_view kind_name(DataSetKind kind);

struct DataSet {
  DataSetKind kind;
  std::string name;     // the board's name, the library's directory, the room word: bytes as found
  std::string dir;      // the BBS directory, the library's own directory, the TALK directory
  std::string others{}; // the OTHERS directory, for a board
  // The files it reads that are there, each as it is found (in any case),
  // and the sum of their sizes.
  std::vector<std::string> files{};
  std::uint64_t input_bytes = 0;
};

// Boards: the names with a .BAS file in the BBS directory, and those with
// only a .IDX file, each once (a .IDX whose name differs from a .BAS's only
// in case is that board's). Libraries: the directories of FILER that hold a
// FILER.IDX. Rooms: the R<room>.IDX files of TALK, the room word as it
// stands in the file name. Every name found in any case; the boards, then
// the libraries, then the rooms, each in byte order of their names.
std::vector<DataSet> find_data_sets(const HostLayout& layout);

// The switch and parameters of zudezuv (and zudezuv-json) for the data set:
// /BA NAME BBSDIR/ OTHERSDIR/, /FA LIBDIR/, /TA ROOM TALKDIR/.
std::vector<std::string> switch_words(const DataSet& data_set);

// `words` after `program` as a shell command line that gives exactly those
// words: plain words as they are, others in single quotes, and a word with
// a control byte or a byte of 0x80 or over as $'...' with \xHH escapes, so
// that the line is ASCII and can be pasted.
std::string shell_command(std::string_view program, const std::vector<std::string>& words);

} // namespace zudezuv::host
