#include "host/sha256.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::host {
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
  if (EVP_DigestUpdate(context_, data, n) != 1)
    throw std::bad_alloc(); // the one way it fails
}

std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest, &length) != 1)
    throw std::bad_alloc();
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

namespace {

// libcrypto set up whole, and SHA-256 found, as the program starts: a
// libcrypto whose setting up ran out of memory half way fails later on a
// lock it never made, where no failure can be caught.
const bool digests_ready = [] {
  if (OPENSSL_init_crypto(0, nullptr) != 1)
    return false;
  EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_free(sha256);
  return sha256 != nullptr;
}();

} // namespace

void prepare_digests() {
  if (!digests_ready)
    throw std::bad_alloc();
  Sha256 first; // the algorithm's tables made now, in this thread
  first.hex();
}

} // namespace zudezuv::host
