/*
 * Lists a host's data sets as an aligned table or as JSON Lines. run_list hands a ListWork to
 * run_verb; its begin makes room for one summary per data set, its run fills one of them, and its
 * end joins each data set with its summary and file results into rows for one of the two writers.
 * The table writer decodes and escapes the texts first and then measures them, since padding
 * depends on what is shown. The JSON writer passes texts and paths on to the json functions
 * instead.
 */
#include "host/list_verb.h"

#include "host/host_options.h"
#include "host/layout_json.h"
#include "host/shell_command.h"
#include "host/verb.h"
#include "kinds/format_table.h"
#include "output/utf8_form.h"

#include "json/json_values.h"
#include "json/utf8_check.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace zudezuv::host {

namespace {

// Host text into UTF-8 by the listings' own UTF-8 form, written to memory.
struct Utf8Text {
  // One object serves all the cells of a table: each call of decoded empties memory and attaches
  // out to it again.
  std::string memory;
  Output out;
  Utf8Form form;
};

// The UTF-8 form is set before any byte is put, and memory is read only after finish. The result
// is a copy, so the label and title decoded for one row do not overwrite each other.
std::string decoded(Utf8Text& text, std::string_view bytes) {
  text.memory.clear();
  attach_memory(text.out, text.memory, LineEnds::lf);
  use_utf8(text.out, text.form);
  put(text.out, bytes);
  finish(text.out);
  return text.memory;
}

// UTF-8 text with its control characters (C0, DEL and C1) shown as \xHH,
// so that no text from the host's files moves the terminal.
std::string shown(std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // 0x100 lies above any byte value and means "not a control". A C1 control takes two bytes in
    // UTF-8: for C2 9B the second byte is taken as well and \x9b is shown, while C2 A0, a no-break
    // space, passes unchanged.
    unsigned control = 0x100;
    if (c < 0x20 || c == 0x7F)
      control = c;
    else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
      control = static_cast<unsigned char>(utf8[++i]);
    if (control == 0x100) {
      text += utf8[i];
      continue;
    }
    // The high half of the byte comes first: 0x1B becomes \x1b.
    text += "\\x";
    text += hex[control >> 4];
    text += hex[control & 0xF];
  }
  return text;
}

// The columns a UTF-8 text takes at a terminal: two for the wide and
// full-width characters of East Asian text, one for the others (those of
// ambiguous width too), none for a continuation byte.
std::size_t display_width(std::string_view utf8) {
  // Goes forward by whole sequences, with the lead byte giving the length. The size tests keep a
  // sequence cut short from being read past the end.
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t n = 1;
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      // The masks also remove the sign bits that a negative char brings along. In the three-byte
      // case, E3 81 82 gives 3 << 12 | 1 << 6 | 2 = 0x3042, which is wide, so it adds two columns
      // and moves i by 3.
      code = (c & 0x07u) << 18 | (utf8[i + 1] & 0x3Fu) << 12 | (utf8[i + 2] & 0x3Fu) << 6 |
             (utf8[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      code = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      code = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    // Half-width katakana, from U+FF61, fall between the last FFxx ranges and so count one column.
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
                      (code >= 0x3041 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3) ||
                      (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F) ||
                      (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6) ||
                      (code >= 0x20000 && code <= 0x3FFFD);
    width += wide ? 2 : 1;
    i += n;
  }
  return width;
}

// Month and day are padded with zeros, so 7 March 1995 gives 1995-03-07.
std::string iso_date(const PackedDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// "1 thread", "2 threads".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  // Only 1 takes the singular; 0 gives "0 threads".
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What each kind counts, in the order of DataSetKind: the first and the
// second count of its summary, each as one and as many.
constexpr std::string_view count_words[][4] = {
    {"thread", "threads", "note", "notes"},
    {"entry", "entries", "byte", "bytes"},
    {"line", "lines", "user", "users"},
};

// A set of the first kind with counts 1 and 12 gives "1 thread, 12 notes". Impossible dates are
// named only when there are some.
std::string contents(const DataSet& set, const Summary& summary) {
  const std::string_view* words = count_words[static_cast<int>(set.kind)];
  std::string text = counted(summary.first_count, words[0], words[1]) + ", " +
                     counted(summary.second_count, words[2], words[3]);
  if (summary.dates.impossible > 0)
    text += ", " + counted(summary.dates.impossible, "impossible date", "impossible dates");
  return text;
}

// A path shown in the table: printable ASCII as it is, any other byte as
// \xHH, so that nothing from the host's directories moves the terminal.
std::string printable(std::string_view name) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so that a \x in the result can only stand for an
    // escaped byte.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += hex[byte >> 4];
      text += hex[byte & 0xF];
    }
  }
  return text;
}

// With the root "host/", "host/bbs/A" becomes "bbs/A"; a path that does not begin with the root is
// shown whole. The root is cut off before escaping, while both are still plain bytes.
std::string relative(std::string_view path, std::string_view root) {
  if (!root.empty() && path.starts_with(root))
    path.remove_prefix(root.size());
  return printable(path);
}

// "ok", or which files are missing and which end in a partial record.
std::string file_state(const ListRow& row, std::string_view root) {
  // Files are gathered by trouble and joined at the end, as in "missing A, B; damaged C". Files
  // that were not tried are left out.
  std::string missing, unreadable, damaged;
  for (const FileRun& file : row.run->data_files()) {
    if (!file.tried)
      continue;
    const std::string shown = relative(file.facts.read, root);
    if (!file.facts.opened)
      missing.append(missing.empty() ? "" : ", ").append(shown);
    else if (!file.facts.read_error.empty())
      unreadable.append(unreadable.empty() ? "" : ", ").append(shown);
    // Tested apart from the two cases above, so one file can stand under both "read error" and
    // "damaged".
    if (file.partial_record)
      damaged.append(damaged.empty() ? "" : ", ").append(shown);
  }
  std::string state;
  if (!missing.empty())
    state = "missing " + missing;
  if (!unreadable.empty())
    state.append(state.empty() ? "" : "; ").append("read error " + unreadable);
  if (!damaged.empty())
    state.append(state.empty() ? "" : "; ").append("damaged " + damaged);
  return state.empty() ? "ok" : state;
}

// Keeps an empty text from looking like a gap between columns.
std::string or_dash(std::string text) {
  return text.empty() ? "-" : text;
}

} // namespace

void write_list_table(Output& out, std::span<const ListRow> rows, std::string_view root) {
  // Must match the cells listed for the heading and for each row: with too few of them, the last
  // columns would be empty strings.
  constexpr std::size_t columns = 9;
  using Cells = std::array<std::string, columns>;
  // All lines are built before one is written, because a column's width depends on every row and
  // on its heading.
  std::vector<Cells> lines;
  lines.push_back(
      {"KIND", "NAME", "LABEL", "TITLE", "CONTENTS", "FIRST", "LAST", "FILES", "COMMAND"});
  auto text = std::make_unique<Utf8Text>();
  for (const ListRow& row : rows) {
    const DataSet& set = *row.data_set;
    const Summary& summary = *row.summary;
    // Names are the local file system's, taken as UTF-8; the texts are the
    // host's, decoded.
    const std::string name = json::is_valid_utf8(set.name) ? shown(set.name) : printable(set.name);
    // Controls are looked for after decoding, since shown reads UTF-8 and not the host's own
    // bytes.
    lines.push_back({std::string(format_of(set.kind).singular), name,
                     or_dash(shown(decoded(*text, summary.label))),
                     or_dash(shown(decoded(*text, summary.title))), contents(set, summary),
                     summary.dates.any ? iso_date(summary.dates.first) : "-",
                     summary.dates.any ? iso_date(summary.dates.last) : "-", file_state(row, root),
                     shell_command("zudezuv", switch_words(set))});
  }
  // The braces set the widths to 0, the start for the maximum below.
  std::array<std::size_t, columns> widths{};
  for (const Cells& cells : lines) {
    for (std::size_t i = 0; i < columns; ++i)
      widths[i] = std::max(widths[i], display_width(cells[i]));
  }
  for (const Cells& cells : lines) {
    std::string line;
    for (std::size_t i = 0; i < columns; ++i) {
      line += cells[i];
      // A cell of width 2 in a column of width 6 gets 4 + 2 = 6 spaces. The difference cannot go
      // below zero, as the width is the column's maximum. The last column is not padded, so lines
      // get no trailing spaces.
      if (i + 1 < columns)
        line.append(widths[i] - display_width(cells[i]) + 2, ' ');
    }
    line += '\n';
    put(out, line);
  }
}

namespace {

// Unlike the table, this gives each path with the root still on it. A file has either "size" or
// "error", depending on whether it was opened, and "read_to" appears only beside "read_error".
void write_files(json::ExportWork& work, const ListRow& row) {
  json::key(work, "files");
  work.writer.start_array();
  for (const FileRun& run : row.run->data_files()) {
    if (!run.tried)
      continue;
    const FileFacts& file = run.facts;
    work.writer.element();
    work.writer.start_object();
    json::write_local_text(work, "path", file.read);
    json::write_bool(work, "opened", file.opened);
    if (file.opened)
      json::write_uint(work, "size", file.size);
    else
      json::write_local_text(work, "error", file.reason);
    json::write_bool(work, "partial_record", run.partial_record);
    if (!file.read_error.empty()) {
      json::write_local_text(work, "read_error", file.read_error);
      json::write_uint(work, "read_to", file.read_to);
    }
    work.writer.end_object();
  }
  work.writer.end_array();
}

} // namespace

void write_list_json(Output& out, const HostLayout& layout, std::span<const ListRow> rows) {
  auto work = std::make_unique<json::ExportWork>(out);
  json::begin_record(*work, "host");
  // An empty root is written as "./", so that the reader gets a usable path.
  json::write_local_text(*work, "root", layout.root.empty() ? "./" : layout.root);
  write_host_dirs(*work, layout);
  json::write_versions(*work);
  json::end_record(*work);
  for (const ListRow& row : rows) {
    const DataSet& set = *row.data_set;
    const Summary& summary = *row.summary;
    json::begin_record(*work, "data_set");
    json::write_string(*work, "kind", format_of(set.kind).name);
    json::write_local_text(*work, "name", set.name); // a name of the local file system
    // Records of a library leave out the label and title keys altogether.
    if (set.kind != DataSetKind::library) {
      json::write_host_text(*work, set.kind == DataSetKind::notes ? "display_name" : "label",
                            summary.label, summary.label);
      json::write_host_text(*work, "title", summary.title, summary.title);
    }
    // The same two counts go under keys that depend on the kind: a library with 3 entries of 4096
    // bytes in all writes "entries" 3 and "total_size" 4096. The last choice of each is for the
    // one remaining kind.
    const bool notes = set.kind == DataSetKind::notes, library = set.kind == DataSetKind::library;
    json::write_uint(*work, notes ? "threads" : library ? "entries" : "lines", summary.first_count);
    json::write_uint(*work,
                     notes     ? "notes"
                     : library ? "total_size"
                               : "users",
                     summary.second_count);
    // first and last are used only when any is set. Otherwise both keys are still written, as
    // null.
    if (summary.dates.any) {
      json::write_date(*work, "first_date", summary.dates.first);
      json::write_date(*work, "last_date", summary.dates.last);
    } else {
      json::write_null(*work, "first_date");
      json::write_null(*work, "last_date");
    }
    json::write_uint(*work, "impossible_dates", summary.dates.impossible);
    write_files(*work, row);
    // Complete needs both: all input read, and no file with a partial record.
    json::write_bool(*work, "complete", row.run->complete_input() && !row.run->partial_records());
    json::write_local_text(*work, "command", shell_command("zudezuv", switch_words(set)));
    json::end_record(*work);
  }
}

} // namespace zudezuv::host

namespace zudezuv::host {
namespace {

class ListWork final : public VerbWork {
public:
  // Only references are kept, so the options and the output must outlive this object.
  ListWork(const HostOptions& options, Output& out) : options_(options), out_(out) {}

  bool begin(const Host& host, OutputDir*) override {
    // The vector gets its full size before the jobs start, as run only indexes it and several
    // threads may write to different elements at once.
    summaries_.resize(host.sets.size());
    return true;
  }

  bool run(const DataSet& set, std::size_t index, DataSetRun& run) override {
    // Each call writes just the summary at its own index and its own run, so no lock is needed.
    run = summarize(set, summaries_[index]);
    // Returning true lets the other data sets go on, whatever became of this one's files.
    return true;
  }

  std::optional<int> end(const Host& host, const RunResult& result, OutputDir*,
                         int status) override {
    // The rows only point into host, summaries_ and result, so they are used up within this call.
    // They follow the order of host.sets, not the order in which jobs ended.
    std::vector<ListRow> rows;
    for (std::size_t i = 0; i < host.sets.size(); ++i)
      rows.push_back({&host.sets[i], &summaries_[i], &result.runs[i]});
    if (options_.json)
      write_list_json(out_, host.layout, rows);
    else
      write_list_table(out_, rows, host.layout.root);
    // The status handed in is passed back unchanged; listing adds no failure of its own.
    return status;
  }

private:
  const HostOptions& options_;
  Output& out_;
  std::vector<Summary> summaries_;
};

} // namespace

// The work object lives here on the stack, so its summaries last until run_verb returns.
int run_list(const HostOptions& options, Output& out) {
  ListWork work(options, out);
  return run_verb({"list", {}}, work, options, out);
}

} // namespace zudezuv::host
