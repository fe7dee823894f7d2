// A copy of a host as every verb first finds it: its directories under ROOT
// (or where the options name them), held open, what could not be used of
// them said, and its data sets, each found once.
#pragma once

#include "dataset/data_set.h"
#include "host/host_layout.h"
#include "host/host_options.h"

#include <string_view>
#include <vector>

namespace zudezuv::host {

struct Host {
  HostLayout layout;
  std::vector<DataSet> sets; // the boards, then the libraries, then the rooms
  // exit_input_incomplete when ROOT or one of its directories could not be
  // used or read (each said on standard error), exit_ok otherwise.
  int status = 0;
  // Whether there is a host to speak of: ROOT is a directory with at least
  // one of the four directories in it.
  bool found = false;
};

// Finds the host at `root` into `host`, writing one message for each
// directory that was named but is not there, that is there under several
// names in other case, that is a link leading outside the host, or that
// cannot be read; and one when none of the four is there at all.
void open_host(Host& host, std::string_view root, const HostOptions& options);

} // namespace zudezuv::host
