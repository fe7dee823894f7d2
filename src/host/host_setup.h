// What every verb does first: find the host's directories under ROOT (or
// where the options name them), say which could not be used, and find its
// data sets.
#pragma once

#include "host/data_sets.h"
#include "host/host_layout.h"
#include "host/host_options.h"

#include <string_view>
#include <vector>

namespace zudezuv::host {

inline constexpr int exit_ok = 0;
inline constexpr int exit_write_error = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_not_read = 3;

struct Host {
  HostLayout layout;
  std::vector<DataSet> sets;
  // exit_not_read when ROOT or one of the directories could not be used:
  // not there while named, or several names in other case.
  int status = exit_ok;
};

// Finds the host at `root`, writing one message for each directory that
// was named but is not there, or that is there under several names in other
// case; and one when none of the four is there at all.
Host open_host(std::string_view root, const HostOptions& options);

} // namespace zudezuv::host
