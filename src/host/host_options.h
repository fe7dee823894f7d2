// The command line of zudezuv-host: a verb, its words, and options, which
// may stand anywhere before a "--" word. Each option says which verbs take
// it; a verb refuses the others.
#pragma once

#include "host/host_layout.h"
#include "host/progress.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zudezuv::host {

struct HostOptions {
  std::string verb;               // "list", "export", ...
  std::vector<std::string> words; // the words after the verb: ROOT/, OUT/
  GivenDirs given;
  int jobs = 0; // 0: as many as the processors the process may use
  ProgressMode progress = ProgressMode::automatic;
  bool json = false;
  bool search = false;      // site: make the search index with Pagefind
  std::string pagefind;     // site: the Pagefind program, when named
  bool force = false;       // db: replace FILE when it exists
  std::string title;        // site: the host's name on its pages, when given
  bool with_export = false; // site: the host's export in the site too

  bool help = false;
  bool version = false;
  // The options given that only one verb takes, each with that verb.
  std::vector<std::pair<std::string_view, std::string_view>> verb_options;
};

// Reads `argv` into `options`. Returns the text of a usage mistake (an
// unknown option, an option without its value, a bad -j), or empty.
std::string parse_options(int argc, const char* const* argv, HostOptions& options);

} // namespace zudezuv::host
