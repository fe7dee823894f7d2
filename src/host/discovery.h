// The data sets of a host: its boards (note files), its libraries and its
// rooms, found in its directories whatever the case of their names, each
// made once with its files found, to be opened only inside the host.
#pragma once

#include "dataset/data_set.h"
#include "host/host_layout.h"

#include <string>
#include <vector>

namespace zudezuv::host {

// What a directory of the host that could not be read, or a link that
// leads out of it, was: its path and why.
struct UnreadDir {
  std::string path;
  std::string reason;
};

// Boards: the names with a .BAS file in the BBS directory, and those with
// only a .IDX file, each once (a .IDX whose name differs from a .BAS's only
// in case is that board's). Libraries: the directories of FILER that hold a
// FILER.IDX. Rooms: the R<room>.IDX files of TALK, the room word as it
// stands in the file name. Every name found in any case; the boards, then
// the libraries, then the rooms, each in byte order of their names. Each
// directory that could not be read goes into `unread`.
std::vector<DataSet> find_data_sets(const HostLayout& layout, std::vector<UnreadDir>& unread);

} // namespace zudezuv::host
