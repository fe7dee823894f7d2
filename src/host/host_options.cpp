/*
 * Turns argv into a HostOptions in two passes. read_options first matches the words against the
 * defs table and hands back either one mistake or the operands and the options taken.
 * parse_options then turns a mistake into its message, splits the operands into the verb and its
 * words, and applies the options in turn. The first problem ends the work with its text, so
 * options may be partly filled by then. Options meant for one verb are not refused here, only
 * noted in verb_options with that verb.
 */
#include "host/host_options.h"

#include "command/options.h"

#include <charconv>

namespace zudezuv::host {
namespace {

// The four directory options must stay together and in this order, because parse_options uses
// their distance from bbs_option as an array index.
enum OptionId {
  bbs_option,
  others_option,
  filer_option,
  talk_option,
  jobs_option,
  progress_option,
  quiet_option,
  json_option,
  search_option,
  pagefind_option,
  force_option,
  title_option,
  with_export_option,
  help_option,
  version_option,
};

// Each row has the long name, the short one or "", whether a value follows, and the id. Rows are
// told apart by id, so their order need not be that of OptionId.
constexpr OptionDef defs[] = {
    {"--bbs", "", true, bbs_option},          {"--others", "", true, others_option},
    {"--filer", "", true, filer_option},      {"--talk", "", true, talk_option},
    {"--jobs", "-j", true, jobs_option},      {"--progress", "", false, progress_option},
    {"--quiet", "-q", false, quiet_option},   {"--json", "", false, json_option},
    {"--search", "", false, search_option},   {"--pagefind", "", true, pagefind_option},
    {"--title", "", true, title_option},      {"--with-export", "", false, with_export_option},
    {"--force", "", false, force_option},     {"--help", "-h", false, help_option},
    {"--version", "", false, version_option},
};

// The verbs that take an option, where not every verb does.
struct VerbOnly {
  int id;
  std::string_view verb;
};

// An option absent from this table is not noted in verb_options at all.
constexpr VerbOnly verb_only[] = {
    {json_option, "list"}, {search_option, "site"}, {pagefind_option, "site"},
    {force_option, "db"},  {title_option, "site"},  {with_export_option, "site"},
};

// The whole text must be a number: "8x" stops before the end, and "" or a number too big for int
// sets an error. A number out of range, such as 0 or 2000, is refused only after it was stored in
// jobs.
bool read_jobs(std::string_view text, int& jobs) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, jobs);
  return error == std::errc() && stop == end && jobs >= 1 && jobs <= 1024;
}

std::string quoted(std::string_view name) {
  std::string text(1, '\'');
  text.append(name).append(1, '\'');
  return text;
}

} // namespace

std::string parse_options(int argc, const char* const* argv, HostOptions& options) {
  const OptionWords words = read_options(argc, argv, defs, OptionPlacement::anywhere);
  switch (words.mistake) {
  case OptionMistake::none:
    break;
  case OptionMistake::unknown:
    return "unknown option " + quoted(words.mistaken);
  case OptionMistake::takes_no_value:
    return "option " + quoted(words.mistaken) + " takes no value";
  case OptionMistake::needs_value:
    if (words.mistaken == "--jobs" || words.mistaken == "-j")
      return "option " + quoted(words.mistaken) + " needs a number of jobs from 1 to 1024";
    return "option " + quoted(words.mistaken) +
           (words.mistaken == "--pagefind" ? " needs a program"
            : words.mistaken == "--title"  ? " needs a name"
                                           : " needs a directory");
  }
  // "list ROOT/" gives the verb "list" and the one word "ROOT/". Without operands the verb keeps
  // the value it had.
  if (!words.operands.empty()) {
    options.verb = words.operands.front();
    options.words.assign(words.operands.begin() + 1, words.operands.end());
  }
  bool quiet = false;
  for (const TakenOption& option : words.options) {
    const std::string_view name = option.typed;
    const std::string value(option.value);
    for (const VerbOnly& only : verb_only) {
      if (only.id == option.def->id)
        options.verb_options.emplace_back(option.def->name, only.verb);
    }
    switch (option.def->id) {
    case bbs_option:
    case others_option:
    case filer_option:
    case talk_option: {
      // A value that is there but empty gets the same message as a missing one.
      if (value.empty())
        return "option " + quoted(name) + " needs a directory";
      // For --filer the index is 2 - 0 = 2, which is given.filer. An option given twice keeps its
      // last value.
      std::string* dirs[] = {&options.given.bbs, &options.given.others, &options.given.filer,
                             &options.given.talk};
      *dirs[option.def->id - bbs_option] = value;
      break;
    }
    case jobs_option:
      if (!read_jobs(value, options.jobs))
        return "option " + quoted(name) + " needs a number of jobs from 1 to 1024";
      break;
    case progress_option:
      options.progress = ProgressMode::always;
      break;
    case quiet_option:
      quiet = true;
      break;
    case json_option:
      options.json = true;
      break;
    case search_option:
      options.search = true;
      break;
    case pagefind_option:
      if (value.empty())
        return "option '--pagefind' needs a program";
      options.pagefind = value;
      // Naming the program asks for the search index too, so --search need not stand beside it.
      options.search = true;
      break;
    case force_option:
      options.force = true;
      break;
    case with_export_option:
      options.with_export = true;
      break;
    case title_option:
      if (value.empty())
        return "option '--title' needs a name";
      options.title = value;
      break;
    case help_option:
      options.help = true;
      break;
    case version_option:
      options.version = true;
      break;
    }
  }
  // --quiet wins over --progress wherever it stands.
  if (quiet)
    options.progress = ProgressMode::never;
  return {};
}

} // namespace zudezuv::host
