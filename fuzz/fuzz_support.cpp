#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zudezuv::fuzz {

std::vector<std::optional<std::string_view>> split_slices(const std::uint8_t* data,
                                                          std::size_t size, std::size_t count) {
  std::vector<std::optional<std::string_view>> slices(count);
  std::size_t at = 0;
  for (auto& slice : slices) {
    if (at + 2 > size)
      break;
    std::size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    if (length == 0xFFFF)
      continue;
    length = std::min(length, size - at);
    slice = std::string_view(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return slices;
}

std::string join_slices(const std::vector<std::optional<std::string>>& slices) {
  std::string joined;
  for (const auto& slice : slices) {
    std::size_t length = slice ? std::min<std::size_t>(slice->size(), 0xFFFE) : 0xFFFF;
    joined += static_cast<char>(length & 0xFF);
    joined += static_cast<char>(length >> 8);
    if (slice)
      joined.append(*slice, 0, length);
  }
  return joined;
}

const std::string& private_dir() {
  // Never destroyed, so that the exit handler below can still use it.
  static const std::string& dir = *new std::string([] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/zudezuv-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    // Leave nothing behind when the fuzzer ends normally.
    std::atexit([] { std::filesystem::remove_all(private_dir()); });
    return pattern + "/";
  }());
  return dir;
}

void place_files(const std::vector<std::string>& names,
                 const std::vector<std::optional<std::string_view>>& slices) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path = private_dir() + names[i];
    if (i < slices.size() && slices[i]) {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(slices[i]->data(), static_cast<std::streamsize>(slices[i]->size()));
    } else {
      ::unlink(path.c_str());
    }
  }
}

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

void allow(bool (&allowed)[256], std::string_view bytes) {
  for (unsigned char c : bytes)
    allowed[c] = true;
}

void check_output(std::string_view output, const bool (&allowed)[256]) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    auto c = static_cast<unsigned char>(output[i]);
    if (c == '\n')
      require(i > 0 && output[i - 1] == '\r', "every LF leaves as CR LF");
    require(allowed[c] || c == '\r' || c == '\n', "no output byte from outside the input");
  }
}

} // namespace zudezuv::fuzz
