/*
 * Gathers a summary of each data set through the job runner and shows the results as an aligned
 * table or as JSON Lines. run_list opens the host, lets the worker threads fill one summary slot
 * each, then ties data set, summary and file facts together by pointers in rows. The two writers
 * only read those rows. In the table, text passes through decoding or escaping before its width is
 * measured, since the padding must count what the terminal will really show. The JSON goes record
 * by record, the host first.
 */
#include "host/list_verb.h"

#include "host/host_options.h"
#include "host/host_setup.h"
#include "host/layout_json.h"
#include "output/utf8_form.h"

#include "json/json_values.h"
#include "json/utf8_check.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace zudezuv::host {

std::string_view row_kind(DataSetKind kind) {
  switch (kind) {
  case DataSetKind::notes:
    return "board";
  case DataSetKind::library:
    return "library";
  case DataSetKind::talk:
    return "room";
  }
  return {};
}

namespace {

// Host text into UTF-8 by the listings' own UTF-8 form, written to memory.
struct Utf8Text {
  std::string memory;
  Output out;
  Utf8Form form;
};

// Reuses the one buffer in `text`: it is emptied, attached again and filled, and finish comes
// before the result is read. The return value is a copy, so a later call does not disturb an
// earlier result.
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
    // 0x100 is above any byte value, so it can mark "no control character" while every real
    // control code fits below it.
    unsigned control = 0x100;
    if (c < 0x20 || c == 0x7F)
      control = c;
    else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
      control = static_cast<unsigned char>(utf8[++i]);
    // Anything else is copied byte by byte, so longer UTF-8 sequences pass through whole. C2 A0,
    // for instance, is kept, as its second byte is not below A0.
    if (control == 0x100) {
      text += utf8[i];
      continue;
    }
    // The two bytes C2 9B come out as the four characters \x9B: the lead byte is dropped, and the
    // index has already moved past the second byte.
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
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t n = 1;
    // The lead bytes are tested from the highest range down, and each test also asks that the
    // whole sequence lies inside the text. A lead byte with nothing after it therefore falls
    // through and counts as one column.
    if (c >= 0xF0 && i + 3 < utf8.size()) {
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
    // For example, E6 97 A5 gives the code 0x65E5, which lies between 0x3041 and 0xA4CF and so
    // takes two columns.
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

// Pads with zeros, so that year 1994, month 3, day 7 becomes 1994-03-07 and the texts sort by
// date.
std::string iso_date(const PackedDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// The two counts of a summary mean different things for each kind, so the kind has to choose the
// words. write_list_json makes the same choice for its keys, and the two must agree.
std::string contents(const DataSet& set, const Summary& summary) {
  const std::string first = std::to_string(summary.first_count);
  const std::string second = std::to_string(summary.second_count);
  switch (set.kind) {
  case DataSetKind::notes:
    return first + " threads, " + second + " notes";
  case DataSetKind::library:
    return first + " entries, " + second + " bytes";
  case DataSetKind::talk:
    return first + " lines, " + second + " users";
  }
  return {};
}

// A path shown in the table: printable ASCII as it is, any other byte as
// \xHH, so that nothing from the host's directories moves the terminal.
std::string printable(std::string_view name) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so that a backslash in the result can only be the
    // start of an escape.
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

// The root is compared as plain text and removed before escaping, since an escaped path might no
// longer begin with it. With root "/h/", the path "/h/bbs/a" is shown as "bbs/a".
std::string relative(std::string_view path, std::string_view root) {
  if (!root.empty() && path.starts_with(root))
    path.remove_prefix(root.size());
  return printable(path);
}

// "ok", or which files are missing and which end in a partial record.
std::string file_state(const ListRow& row, std::string_view root) {
  // A file that was not opened is listed as missing only. One with a read error can appear again
  // among the damaged ones, because that list comes from the summary and not from the file facts.
  std::string missing, unreadable, damaged;
  for (const FileFacts& file : row.facts->files) {
    if (!file.opened)
      missing.append(missing.empty() ? "" : ", ").append(relative(file.read, root));
    else if (!file.read_error.empty())
      unreadable.append(unreadable.empty() ? "" : ", ").append(relative(file.read, root));
  }
  for (const std::string& path : row.summary->damaged) {
    // The walk names the file as it asked for it; the table as it was read.
    std::string_view read = path;
    // If no file was asked for under this name, the name itself is shown.
    for (const FileFacts& file : row.facts->files) {
      if (file.asked == path)
        read = file.read;
    }
    damaged.append(damaged.empty() ? "" : ", ").append(relative(read, root));
  }
  // The groups keep a fixed order with "; " between those present, as in "missing a; damaged b,
  // c".
  std::string state;
  if (!missing.empty())
    state = "missing " + missing;
  if (!unreadable.empty())
    state.append(state.empty() ? "" : "; ").append("read error " + unreadable);
  if (!damaged.empty())
    state.append(state.empty() ? "" : "; ").append("damaged " + damaged);
  return state.empty() ? "ok" : state;
}

// Keeps an empty text from leaving a gap in its column.
std::string or_dash(std::string text) {
  return text.empty() ? "-" : text;
}

} // namespace

// Works in two passes: all cells are made first, because the width of a column is known only when
// its last row has been measured.
void write_list_table(Output& out, std::span<const ListRow> rows, std::string_view root) {
  constexpr std::size_t columns = 9;
  using Cells = std::array<std::string, columns>;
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
    // The cells stand in the order of the heading above. Label and title share one decoding
    // buffer, which works because each call hands back its own copy.
    lines.push_back({std::string(row_kind(set.kind)), name,
                     or_dash(shown(decoded(*text, summary.label))),
                     or_dash(shown(decoded(*text, summary.title))), contents(set, summary),
                     summary.dates.any ? iso_date(summary.dates.first) : "-",
                     summary.dates.any ? iso_date(summary.dates.last) : "-", file_state(row, root),
                     shell_command("zudezuv", switch_words(set))});
  }
  // The heading is measured with the rows, so a column is never narrower than its title.
  std::array<std::size_t, columns> widths{};
  for (const Cells& cells : lines) {
    for (std::size_t i = 0; i < columns; ++i)
      widths[i] = std::max(widths[i], display_width(cells[i]));
  }
  for (const Cells& cells : lines) {
    std::string line;
    // The padding brings each cell to the column's width plus two spaces. In a column of width 8,
    // a cell of two wide characters takes 4, so 8 - 4 + 2 = 6 spaces follow. The width is the
    // largest in its column, so the subtraction cannot go below zero. The last column gets none,
    // which keeps spaces off the line's end.
    for (std::size_t i = 0; i < columns; ++i) {
      line += cells[i];
      if (i + 1 < columns)
        line.append(widths[i] - display_width(cells[i]) + 2, ' ');
    }
    line += '\n';
    put(out, line);
  }
}

namespace {

// The array's brackets and commas are written by hand, hence the flag for the first element. An
// empty list gives [].
void write_files(json::ExportWork& work, const ListRow& row) {
  json::key(work, "files");
  work.writer.raw("[");
  bool first = true;
  for (const FileFacts& file : row.facts->files) {
    if (!first)
      work.writer.raw(",");
    first = false;
    work.writer.start_object();
    json::write_local_text(work, "path", file.read);
    json::write_bool(work, "opened", file.opened);
    if (file.opened)
      json::write_uint(work, "size", file.size);
    else
      json::write_local_text(work, "error", file.reason);
    // The summary may name a damaged file as it was asked for, while the facts also hold the name
    // it was read under, so both are looked for.
    const bool damaged = std::find(row.summary->damaged.begin(), row.summary->damaged.end(),
                                   file.read) != row.summary->damaged.end() ||
                         std::find(row.summary->damaged.begin(), row.summary->damaged.end(),
                                   file.asked) != row.summary->damaged.end();
    json::write_bool(work, "partial_record", damaged);
    if (!file.read_error.empty()) {
      json::write_local_text(work, "read_error", file.read_error);
      json::write_uint(work, "read_to", file.read_to);
    }
    work.writer.end_object();
  }
  work.writer.raw("]");
}

} // namespace

void write_list_json(Output& out, const HostLayout& layout, std::span<const ListRow> rows) {
  auto work = std::make_unique<json::ExportWork>(out);
  json::begin_record(*work, "host");
  // An empty root means the current directory, written out so that the value is never an empty
  // path.
  json::write_local_text(*work, "root", layout.root.empty() ? "./" : layout.root);
  write_host_dirs(*work, layout);
  json::write_versions(*work);
  json::end_record(*work);
  for (const ListRow& row : rows) {
    const DataSet& set = *row.data_set;
    const Summary& summary = *row.summary;
    json::begin_record(*work, "data_set");
    json::write_string(*work, "kind", kind_name(set.kind));
    json::write_local_text(*work, "name", set.name); // a name of the local file system
    // A library's record has neither of these two keys, while the other kinds always have both.
    if (set.kind != DataSetKind::library) {
      json::write_host_text(*work, set.kind == DataSetKind::notes ? "display_name" : "label",
                            summary.label, summary.label);
      json::write_host_text(*work, "title", summary.title, summary.title);
    }
    const bool notes = set.kind == DataSetKind::notes, library = set.kind == DataSetKind::library;
    json::write_uint(*work, notes ? "threads" : library ? "entries" : "lines", summary.first_count);
    json::write_uint(*work,
                     notes     ? "notes"
                     : library ? "total_size"
                               : "users",
                     summary.second_count);
    // Both date keys are present in every record, null when the summary has no dates.
    if (summary.dates.any) {
      json::write_date(*work, "first_date", summary.dates.first);
      json::write_date(*work, "last_date", summary.dates.last);
    } else {
      json::write_null(*work, "first_date");
      json::write_null(*work, "last_date");
    }
    write_files(*work, row);
    // False also for a partial record, though that alone does not change the exit status in
    // run_list.
    json::write_bool(*work, "complete",
                     !row.facts->file_not_opened && !row.facts->file_not_read &&
                         summary.damaged.empty());
    json::write_local_text(*work, "command", shell_command("zudezuv", switch_words(set)));
    json::end_record(*work);
  }
}

} // namespace zudezuv::host

namespace zudezuv::host {

// Needs at least one word in the options, as the first is taken as the root without a test.
int run_list(const HostOptions& options, Output& out) {
  Host host = open_host(options.words.front(), options);
  // Stops before any output only if there is nothing to list, opening the host failed and none of
  // these three directories is usable. Otherwise even an empty host gets its heading or its host
  // record.
  if (host.sets.empty() && host.status != exit_ok && !usable(host.layout.bbs) &&
      !usable(host.layout.filer) && !usable(host.layout.talk))
    return host.status;
  // Sized before the jobs start, so that each worker assigns to its own element without a lock.
  // The vector must not grow while they run.
  std::vector<Summary> summaries(host.sets.size());
  Progress progress;
  const RunResult result = run_host_jobs(
      host.sets, options,
      [&](const DataSet& set, std::size_t index) {
        // Returning true each time means no job can stop the run; files that fail are judged from
        // the facts afterwards.
        summaries[index] = summarize(set);
        return true;
      },
      progress);
  end_progress(progress);

  std::vector<ListRow> rows;
  int status = host.status;
  for (std::size_t i = 0; i < host.sets.size(); ++i) {
    // The rows only point into these three vectors, which must stay unchanged until the rows are
    // written.
    rows.push_back({&host.sets[i], &summaries[i], &result.facts[i]});
    if (result.facts[i].file_not_opened || result.facts[i].file_not_read)
      status = exit_not_read;
  }
  if (options.json)
    write_list_json(out, host.layout, rows);
  else
    write_list_table(out, rows, host.layout.root);
  return status;
}

} // namespace zudezuv::host
