// SHA-256 digests, computed by libcrypto, for the export's manifest and
// for names that must be cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st; // libcrypto's EVP_MD_CTX

namespace zudezuv::host {

// A digest taken piece by piece.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t n);
  // The digest of all that was given, in lowercase hex; once.
  std::string hex();

private:
  ::evp_md_ctx_st* context_;
};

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
