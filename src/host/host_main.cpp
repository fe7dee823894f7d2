// zudezuv-host: a whole copy of a kiv BBS host at once. `list` says what
// it holds; `export` writes every data set as zudezuv-json writes it, with
// a manifest of what was read.
#include "command/exit_status.h"
#include "command/program_main.h"
#include "common/diagnostics.h"
#include "host/db_verb.h"
#include "host/export_verb.h"
#include "host/host_options.h"
#include "host/list_verb.h"
#include "host/site_verb.h"
#include "output/output.h"

#include <string_view>

namespace {

using namespace zudezuv;
using namespace zudezuv::host;

// The db lines depend on ZUDEZUV_DB like the db row in `verbs`, so the help and the accepted verbs
// agree. The text is written by hand, not built from that table: a new verb needs an entry in
// both.
constexpr std::string_view help_text =
    "Usage: zudezuv-host [OPTIONS] list ROOT/\n"
    "       zudezuv-host [OPTIONS] export ROOT/ OUT/\n"
    "       zudezuv-host [OPTIONS] site ROOT/ OUT/\n"
#if defined(ZUDEZUV_DB)
    "       zudezuv-host [OPTIONS] db ROOT/ FILE\n"
#endif
    "       zudezuv-host --help | --version\n"
    "\n"
    "Reads a whole copy of a kiv BBS host: the note files of its BBS directory\n"
    "(with the alias list of OTHERS), the libraries of FILER and the rooms of\n"
    "TALK, each directory found under ROOT in any case.\n"
    "\n"
    "Verbs:\n"
    "  list ROOT/\n"
    "      one line per board, library and room: names, title, counts, dates,\n"
    "      missing or damaged files, and the zudezuv command that lists it\n"
    "  export ROOT/ OUT/\n"
    "      every data set as zudezuv-json writes it, in OUT/notes, OUT/library\n"
    "      and OUT/talk, and OUT/manifest.json with the SHA-256 of each file read;\n"
    "      OUT must not exist or be empty\n"
    "  site ROOT/ OUT/\n"
    "      a static website of the host in OUT: a page of every board, thread,\n"
    "      library and room, with indexes by author and by date; OUT must not\n"
    "      exist or be empty\n"
#if defined(ZUDEZUV_DB)
    "  db ROOT/ FILE\n"
    "      the whole host as one SQLite database, with a full-text index of its\n"
    "      texts; FILE must not exist (--force replaces it)\n"
#endif
    "\n"
    "Options:\n"
    "  --bbs DIR/, --others DIR/, --filer DIR/, --talk DIR/\n"
    "      the host's directories, where they are not under ROOT\n"
    "  -j N, --jobs N\n"
    "      read N data sets at once (default: the processors it may use)\n"
    "  --json\n"
    "      list: as JSON Lines\n"
    "  --search, --pagefind PROGRAM\n"
    "      site: index the pages for searching with Pagefind (npm install -g pagefind)\n"
    "  --force\n"
    "      db: replace FILE when it exists\n"
    "  --title NAME\n"
    "      site: the host's name on its pages (default: the name of ROOT)\n"
    "  --with-export\n"
    "      site: the host's export too, in OUT/data, linked from each data set's page\n"
    "  --progress\n"
    "      show progress on standard error even when it is no terminal\n"
    "  -q, --quiet\n"
    "      show no progress\n"
    "\n"
    "Exit status:\n"
    "  0  every data file was read\n"
    "  1  the output could not be written or made, or memory ran out\n"
    "  2  a mistake on the command line\n"
    "  3  a data file could not be opened or read; the rest was still done\n"
    "  129, 130, 143  interrupted by SIGHUP, SIGINT or SIGTERM; OUT was not written\n"
    "\n"
    "The manual: man zudezuv-host\n";

// Sends the message to report, not to the program's Output, and returns exit_usage so that a
// caller can end with a single return.
int usage_mistake(std::string_view message) {
  report(std::string(message) + " (try 'zudezuv-host --help')");
  return exit_usage;
}

// One row of the verb table. `words` is checked against the number of words typed before the
// function is called; `words_text` only shows in the message when they do not match, so the two
// must agree.
struct Verb {
  std::string_view name;
  std::size_t words; // the words it takes after its name
  std::string_view words_text;
  int (*run)(const HostOptions& options, Output& out);
};

// The order here is also the order in which messages name the verbs.
constexpr Verb verbs[] = {
    {"list", 1, "ROOT/", run_list},
    {"export", 2, "ROOT/ OUT/", run_export},
    {"site", 2, "ROOT/ OUT/", run_site},
#if defined(ZUDEZUV_DB)
    {"db", 2, "ROOT/ FILE", run_db},
#endif
};

// The verbs' names, `between` each two and `last` before the last.
std::string verb_names(std::string_view between, std::string_view last) {
  std::string names;
  // The first name gets nothing before it and the final one gets `last`. With list, export and
  // site, the arguments ", " and " or " give "list, export or site".
  for (std::size_t i = 0; i < std::size(verbs); ++i)
    names.append(i == 0 ? "" : i + 1 == std::size(verbs) ? last : between).append(verbs[i].name);
  return names;
}

int run(Output& out, int argc, char** argv) {
  HostOptions options;
  // A parse mistake wins over everything, even --help; help in turn wins over version, and both
  // win over a missing or unknown verb.
  const std::string mistake = parse_options(argc, argv, options);
  if (!mistake.empty())
    return usage_mistake(mistake);
  if (options.help) {
    put(out, help_text);
    return exit_ok;
  }
  if (options.version) {
    // The literals are joined at compile time, so ZUDEZUV_VERSION must expand to a string literal.
    put(out, "zudezuv-host " ZUDEZUV_VERSION "\n");
    return exit_ok;
  }
  if (options.verb.empty())
    return usage_mistake("no verb given: " + verb_names(", ", " or "));
  for (const Verb& verb : verbs) {
    if (options.verb != verb.name)
      continue;
    // Each pair holds an option and the one verb that takes it. With the verb list and the pair
    // --title, site the message reads: list takes no option '--title' (only site does).
    for (const auto& [option, only] : options.verb_options) {
      if (only != verb.name)
        return usage_mistake(std::string(verb.name) + " takes no option '" + std::string(option) +
                             "' (only " + std::string(only) + " does)");
    }
    // Too few and too many words are both refused: export with only ROOT/ gets "export takes ROOT/
    // OUT/". The verb's function can therefore count on the exact number.
    if (options.words.size() != verb.words)
      return usage_mistake(std::string(verb.name) + " takes " + std::string(verb.words_text));
    return verb.run(options, out);
  }
  // Reached only when no row matched, since a matching row returns from inside the loop on each
  // path.
  return usage_mistake("unknown verb " + quote(options.verb) + " (the verbs are " +
                       verb_names(", ", ", ") + ")");
}

} // namespace

// Hands over run as a callback, with LF line ends, the same as in the exported files.
int main(int argc, char** argv) {
  return zudezuv::frame_main(argc, argv, {"zudezuv-host", zudezuv::LineEnds::lf, run});
}
