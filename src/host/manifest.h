// What an export leaves beside its data: manifest.json, which says what was
// found, read and written, and input.sha256, the digests of the files read
// (relative to ROOT) in the form sha256sum -c reads.
#pragma once

#include "host/export_verb.h"
#include "host/host.h"
#include "host/output_dir.h"

#include <cstdint>
#include <span>
#include <string>

namespace zudezuv::host {

// Raised whenever the manifest changes. Its keys are only added to: version
// 2 added switch_words_bytes, and a directory's "found" may be "outside".
inline constexpr int manifest_version = 2;

// Writes both files into `dir`. Returns an error text, or empty.
std::string write_manifest(const OutputDir& dir, const Host& host,
                           std::span<const ExportedSet> results, std::span<const DataSetRun> runs);

// `path` with `root` taken off its front, when it begins with it.
std::string under_root(std::string_view path, std::string_view root);

// A file's modification time as ISO 8601 in UTC, to the nanosecond.
std::string iso_utc(std::int64_t seconds, long nanoseconds);

// One line of a sha256sum list: the digest, two spaces and the path; a
// path holding a backslash or a line feed is escaped as sha256sum escapes
// it (the line then begins with a backslash).
std::string sha256sum_line(std::string_view hex, std::string_view path);

} // namespace zudezuv::host
