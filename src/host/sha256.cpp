/*
 * Computes SHA-256 digests of bytes in memory and of files, through one wrapper that owns the
 * libcrypto context. digest_file feeds a file to it in chunks, so memory use does not grow with
 * the file, and reports failures in its result.
 */
#include "host/sha256.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::host {
namespace {

// Closes the file on every return from digest_file.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

} // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    // The destructor does not run when the constructor throws, so the context is freed here;
    // freeing null does nothing.
    EVP_MD_CTX_free(context_);
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
}

void Sha256::update(const void* data, std::size_t n) {
  EVP_DigestUpdate(context_, data, n);
}

std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // This finishes the context: it takes no more data and gives no second digest.
  EVP_DigestFinal_ex(context_, digest, &length);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 0xF];
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return digest.hex();
}

FileDigest digest_file(const std::string& path) {
  FileDigest result;
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. The flag is cleared once the
  // file is known to be a regular one.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  FileDescriptor file{::open(path.c_str(), flags | O_NOATIME)};
  if (file.fd < 0 && errno == EPERM) // O_NOATIME is for the file's owner only
    file.fd = ::open(path.c_str(), flags);
  if (file.fd < 0) {
    result.error = std::strerror(errno);
    return result;
  }
  struct stat status;
  // The open descriptor is checked, not the path, so the file examined is the one that is read.
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    result.error = "not a regular file";
    return result;
  }
  ::fcntl(file.fd, F_SETFL, O_RDONLY);
  // The time is taken before the reading starts, while the size counts the bytes actually read.
  result.mtime_seconds = status.st_mtim.tv_sec;
  result.mtime_nanoseconds = status.st_mtim.tv_nsec;
  Sha256 digest;
  constexpr std::size_t chunk = 256 * 1024;
  auto buffer = std::make_unique_for_overwrite<unsigned char[]>(chunk);
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer.get(), chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      result.error = std::strerror(errno);
      return result;
    }
    if (got == 0)
      break;
    digest.update(buffer.get(), static_cast<std::size_t>(got));
    result.size += static_cast<std::uint64_t>(got);
  }
  // Set only at end of file. After a read error `size` may hold a partial count, but `read` stays
  // false.
  result.read = true;
  result.sha256 = digest.hex();
  return result;
}

} // namespace zudezuv::host
