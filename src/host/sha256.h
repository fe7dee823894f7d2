// SHA-256 digests, computed by libcrypto, for the export's manifest and
// for names that must be cut short.
#pragma once

#include "common/input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st; // libcrypto's EVP_MD_CTX

namespace zudezuv::host {

// Makes libcrypto ready for the digests, once, before any thread takes one:
// its first use in a thread would otherwise set it up there.
void prepare_digests();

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

// The digest of a data file taken from the reads that its walk makes (see
// ReadSink): each byte in the order of the file, as soon as the bytes
// before it have been taken; what the walk did not read, or read out of
// order, finish_reading reads at the walk's end.
class FileDigest final : public ReadSink {
public:
  void take(std::uint64_t offset, const unsigned char* bytes, std::size_t n) override {
    if (offset > digested_ || offset + n <= digested_)
      return;
    const std::uint64_t skip = digested_ - offset;
    sha_.update(bytes + skip, n - skip);
    digested_ = offset + n;
  }
  std::uint64_t wants_from() const override { return digested_; }

  // The bytes digested: the file's size once finish_reading has read it.
  std::uint64_t size() const { return digested_; }
  std::string hex() { return sha_.hex(); }

private:
  Sha256 sha_;
  std::uint64_t digested_ = 0;
};

} // namespace zudezuv::host
