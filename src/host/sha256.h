// SHA-256 digests, computed by libcrypto, for the export's manifest and
// for names that must be cut short.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zudezuv::host {

// The digest of `bytes` in lowercase hex.
std::string sha256_hex(std::string_view bytes);

// What hashing a file found: its size, modification time and digest.
struct FileDigest {
  bool read = false; // opened and read to its end
  std::string error; // why not, when not
  std::uint64_t size = 0;
  std::int64_t mtime_seconds = 0;
  long mtime_nanoseconds = 0;
  std::string sha256; // lowercase hex
};

// Reads the regular file at `path` whole and digests it.
FileDigest digest_file(const std::string& path);

} // namespace zudezuv::host
