/*
 * Builds an export's manifest and digest list in memory and writes each as a new file in the
 * output directory. write_manifest walks the host's data sets, their results and their runs by one
 * index, so the three must stand in the same order. Each set goes through write_data_set, which
 * hands each input file that was tried to write_input. The manifest is written before the digest
 * list, and the first failure ends the work with its error text. Paths of input files pass through
 * under_root for both, so an entry in one can be matched with the other.
 */
#include "host/manifest.h"

#include "host/layout_json.h"
#include "host/shell_command.h"
#include "kinds/format_table.h"

#include "json/json_values.h"
#include "json/utf8_check.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace zudezuv::host {

std::string under_root(std::string_view path, std::string_view root) {
  // With root "/mnt/a/", "/mnt/a/etc/x" becomes "etc/x"; the slash goes only because root ends
  // with one. An empty root, or a path that begins otherwise, leaves the path whole.
  if (!root.empty() && path.starts_with(root))
    path.remove_prefix(root.size());
  return std::string(path);
}

std::string sha256sum_line(std::string_view hex, std::string_view path) {
  // Decided for the whole line before its first byte, because the leading backslash is what tells
  // the reader to undo the escapes in the path. The path a\b gives a backslash, the digest, two
  // spaces and a\\b.
  const bool escaped = path.find_first_of("\\\n") != std::string_view::npos;
  std::string line = escaped ? "\\" : "";
  line.append(hex).append("  ");
  for (char c : path) {
    if (escaped && c == '\\')
      line += "\\\\";
    else if (escaped && c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return line + '\n';
}

std::string iso_utc(std::int64_t seconds, long nanoseconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. The fraction is padded to
  // nine digits: 0 seconds and 5 nanoseconds give 1970-01-01T00:00:00.000000005Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, nanoseconds);
  return text;
}

namespace {

// Writes `content` as file `name` of `dir`.
std::string write_whole(const OutputDir& dir, const char* name, std::string_view content) {
  // O_EXCL makes the name have to be new: a file or link already there is an error, and is neither
  // overwritten nor followed.
  const int fd = ::openat(dir.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::strerror(errno);
  // One write may take only part of the bytes, so what it took is cut off the front and the rest
  // is offered again; an interrupted call is simply repeated.
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands for it. The number is saved before close,
      // which may change errno.
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      return std::strerror(error);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  // Success is returned only after both fsync and close succeed, since either can report a failure
  // of bytes that write had already accepted.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return std::strerror(error);
  }
  if (::close(fd) != 0)
    return std::strerror(errno);
  return {};
}

void write_input(json::ExportWork& work, const FileFacts& facts, const std::string& sha256,
                 std::string_view root) {
  work.writer.element();
  work.writer.start_object();
  json::write_local_text(work, "path", under_root(facts.read, root));
  json::write_bool(work, "opened", facts.opened);
  if (!facts.read_error.empty()) {
    json::write_local_text(work, "read_error", facts.read_error);
    json::write_uint(work, "read_to", facts.read_to);
  }
  // Three outcomes: a file not opened gives its reason, one with a digest gives size, times and
  // digest, and one opened but without a digest gets a fixed error text and no size or time.
  if (!facts.opened) {
    json::write_local_text(work, "error", facts.reason);
  } else if (!sha256.empty()) {
    json::write_uint(work, "size", facts.size);
    json::write_string(work, "modified",
                       iso_utc(facts.modified_seconds, facts.modified_nanoseconds));
    // The same moment as "modified", as one whole number: 2 seconds and 5 nanoseconds give
    // 2000000005.
    json::write_int(work, "modified_ns",
                    facts.modified_seconds * 1'000'000'000 + facts.modified_nanoseconds);
    json::write_string(work, "sha256", sha256);
  } else {
    json::write_local_text(work, "error", "not read to its end");
  }
  work.writer.end_object();
}

// The switch words, and beside them the bytes of each that is not UTF-8
// (null for one that is), so that the words can be typed again exactly.
void write_switch_words(json::ExportWork& work, const DataSet& set) {
  const std::vector<std::string> words = switch_words(set);
  json::key(work, "switch_words");
  work.writer.start_array();
  bool all_utf8 = true;
  for (const std::string& word : words) {
    work.writer.element();
    const bool utf8 = json::is_valid_utf8(word);
    all_utf8 = all_utf8 && utf8;
    work.writer.string(utf8 ? word : json::replace_invalid_utf8(word));
  }
  work.writer.end_array();
  // Without the second key, every word above is exact. When it is written it has one entry for
  // each word, so the two arrays match index by index.
  if (all_utf8)
    return;
  json::key(work, "switch_words_bytes");
  work.writer.start_array();
  for (const std::string& word : words) {
    work.writer.element();
    if (json::is_valid_utf8(word)) {
      work.writer.null();
    } else {
      work.writer.raw("\"");
      work.writer.hex_content(word);
      work.writer.raw("\"");
    }
  }
  work.writer.end_array();
}

// The first condition that holds wins: a file not opened hides a read error, and either hides
// partial records.
std::string_view set_status(const DataSetRun& run) {
  if (run.file_not_opened())
    return "files_missing";
  if (run.file_not_read())
    return "read_error";
  return run.records.of("partial") > 0 ? "partial_records" : "complete";
}

void write_data_set(json::ExportWork& work, const DataSet& set, const ExportedSet& result,
                    const DataSetRun& run, std::string_view root) {
  work.writer.element();
  work.writer.start_object();
  json::write_string(work, "kind", format_of(set.kind).name);
  json::write_local_text(work, "name", set.name);
  write_switch_words(work, set);
  json::write_local_text(work, "command", shell_command("zudezuv-json", switch_words(set)));
  json::write_string(work, "output", result.folder + "/" + result.filename);
  json::write_uint(work, "output_size", result.size);
  json::key(work, "records");
  work.writer.start_object();
  for (std::size_t i = 0; i < run.records.size; ++i)
    json::write_uint(work, run.records.kinds[i], run.records.counts[i]);
  work.writer.end_object();
  json::write_string(work, "status", set_status(run));
  json::key(work, "inputs");
  work.writer.start_array();
  // result.sha256 is indexed like run.files. Files not tried are left out, so positions in
  // "inputs" need not be those in run.files.
  for (std::size_t i = 0; i < run.file_count; ++i) {
    if (run.files[i].tried)
      write_input(work, run.files[i].facts, result.sha256[i], root);
  }
  work.writer.end_array();
  work.writer.end_object();
}

} // namespace

std::string write_manifest(const OutputDir& dir, const Host& host,
                           std::span<const ExportedSet> results, std::span<const DataSetRun> runs) {
  const std::string_view root = host.layout.root;
  // Made in memory (a few hundred bytes a data set), and written at once.
  std::string manifest;
  {
    // The writer works on *out, so it is declared second and destroyed first. Both are gone, after
    // finish, before the text is used below.
    auto out = std::make_unique<Output>();
    attach_memory(*out, manifest, LineEnds::lf);
    auto work = std::make_unique<json::ExportWork>(*out);
    work->writer.start_object();
    json::write_string(*work, "format", "zudezuv-host export");
    json::write_int(*work, "manifest_version", manifest_version);
    json::write_int(*work, "export_format_version", json::format_version);
    json::write_string(*work, "tool_version", ZUDEZUV_VERSION);
    json::write_local_text(*work, "root", root.empty() ? "./" : root);
    json::key(*work, "directories");
    work->writer.start_object();
    write_host_dirs(*work, host.layout);
    work->writer.end_object();
    json::key(*work, "data_sets");
    work->writer.start_array();
    for (std::size_t i = 0; i < results.size(); ++i)
      write_data_set(*work, host.sets[i], results[i], runs[i], root);
    work->writer.end_array();
    work->writer.end_object();
    put(*out, '\n');
    finish(*out);
  }
  if (std::string error = write_whole(dir, "manifest.json", manifest); !error.empty())
    return error;

  // Each file read once, in byte order of its path.
  std::map<std::string, std::string> inputs;
  // Data sets may share a file: the map keeps one line for each shortened path, with the digest
  // met first. Files without a digest are skipped.
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (std::size_t f = 0; f < runs[i].file_count; ++f) {
      if (!results[i].sha256[f].empty())
        inputs.emplace(under_root(runs[i].files[f].facts.read, root), results[i].sha256[f]);
    }
  }
  std::string input_list;
  for (const auto& [path, hex] : inputs)
    input_list += sha256sum_line(hex, path);
  // With no digests the list is empty, and the file is still made.
  if (std::string error = write_whole(dir, "input.sha256", input_list); !error.empty())
    return error;

  return {};
}

} // namespace zudezuv::host
