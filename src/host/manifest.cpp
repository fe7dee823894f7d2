#include "host/manifest.h"

#include "host/data_sets.h"
#include "host/layout_json.h"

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
  if (!root.empty() && path.starts_with(root))
    path.remove_prefix(root.size());
  return std::string(path);
}

std::string sha256sum_line(std::string_view hex, std::string_view path) {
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
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, nanoseconds);
  return text;
}

namespace {

// Writes `content` as file `name` of `dir`.
std::string write_whole(const OutputDir& dir, const char* name, std::string_view content) {
  const int fd = ::openat(dir.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::strerror(errno);
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      return std::strerror(error);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0)
    return std::strerror(errno);
  return {};
}

void write_input(json::ExportWork& work, const FileFacts& facts, const FileDigest* digest,
                 std::string_view root) {
  work.writer.start_object();
  json::write_local_text(work, "path", under_root(facts.read, root));
  json::write_bool(work, "opened", facts.opened);
  if (!facts.read_error.empty()) {
    json::write_local_text(work, "read_error", facts.read_error);
    json::write_uint(work, "read_to", facts.read_to);
  }
  if (!facts.opened) {
    json::write_local_text(work, "error", facts.reason);
  } else if (digest != nullptr && digest->read) {
    json::write_uint(work, "size", digest->size);
    json::write_string(work, "modified", iso_utc(digest->mtime_seconds, digest->mtime_nanoseconds));
    json::write_int(work, "modified_ns",
                    digest->mtime_seconds * 1'000'000'000 + digest->mtime_nanoseconds);
    json::write_string(work, "sha256", digest->sha256);
  } else {
    json::write_local_text(work, "error", digest != nullptr ? digest->error : "not read");
  }
  work.writer.end_object();
}

void write_data_set(json::ExportWork& work, const DataSet& set, const ExportedSet& result,
                    const JobFacts& facts, std::string_view root) {
  work.writer.start_object();
  json::write_string(work, "kind", kind_name(set.kind));
  json::write_local_text(work, "name", set.name);
  json::key(work, "switch_words");
  work.writer.raw("[");
  bool first = true;
  for (const std::string& word : switch_words(set)) {
    work.writer.raw(first ? "" : ",");
    first = false;
    // Lossless in "command", which quotes any byte; here in UTF-8.
    work.writer.string(json::is_valid_utf8(word) ? word : json::replace_invalid_utf8(word));
  }
  work.writer.raw("]");
  json::write_local_text(work, "command", shell_command("zudezuv-json", switch_words(set)));
  json::write_string(work, "output", result.folder + "/" + result.filename);
  json::write_uint(work, "output_size", result.size);
  json::key(work, "records");
  work.writer.start_object();
  for (const auto& [kind, count] : result.records)
    json::write_uint(work, kind, count);
  work.writer.end_object();
  const bool partial = std::any_of(result.records.begin(), result.records.end(),
                                   [](const auto& kind) { return kind.first == "partial"; });
  json::write_string(work, "status",
                     facts.file_not_opened ? "files_missing"
                     : facts.file_not_read ? "read_error"
                     : partial             ? "partial_records"
                                           : "complete");
  json::key(work, "inputs");
  work.writer.raw("[");
  for (std::size_t i = 0; i < facts.files.size(); ++i) {
    work.writer.raw(i == 0 ? "" : ",");
    write_input(work, facts.files[i], i < result.inputs.size() ? &result.inputs[i] : nullptr, root);
  }
  work.writer.raw("]");
  work.writer.end_object();
}

} // namespace

std::string write_manifest(const OutputDir& dir, const Host& host,
                           std::span<const ExportedSet> results, std::span<const JobFacts> facts) {
  const std::string_view root = host.layout.root;
  // Made in memory (a few hundred bytes a data set), and written at once.
  std::string manifest;
  {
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
    work->writer.raw("[");
    for (std::size_t i = 0; i < results.size(); ++i) {
      work->writer.raw(i == 0 ? "" : ",");
      write_data_set(*work, host.sets[i], results[i], facts[i], root);
    }
    work->writer.raw("]");
    work->writer.end_object();
    put(*out, '\n');
    finish(*out);
  }
  if (std::string error = write_whole(dir, "manifest.json", manifest); !error.empty())
    return error;

  // Each file read once, in byte order of its path.
  std::map<std::string, std::string> inputs;
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (std::size_t f = 0; f < facts[i].files.size() && f < results[i].inputs.size(); ++f) {
      if (results[i].inputs[f].read)
        inputs.emplace(under_root(facts[i].files[f].read, root), results[i].inputs[f].sha256);
    }
  }
  std::string input_list;
  for (const auto& [path, hex] : inputs)
    input_list += sha256sum_line(hex, path);
  if (std::string error = write_whole(dir, "input.sha256", input_list); !error.empty())
    return error;

  return {};
}

} // namespace zudezuv::host
