/*
 * Turns one fuzzer input into files on disk and checks the text a listing gives back. The input is
 * cut into optional slices, which are written below a temporary directory that the first call of
 * private_dir creates and later calls share. The checks all end in require, which aborts the
 * process, so a check that returns has passed. Slices and views point into their caller's bytes
 * and own nothing.
 */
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
    // With fewer than two bytes left there is no length to read, so this slice and those after it
    // keep their initial nullopt.
    if (at + 2 > size)
      break;
    // Low byte first: the bytes 05 01 give 0x0105, a length of 261.
    std::size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    if (length == 0xFFFF)
      continue;
    // The view points into `data`, so the slices must not outlive the input.
    length = std::min(length, size - at);
    slice = std::string_view(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return slices;
}

std::string join_slices(const std::vector<std::optional<std::string>>& slices) {
  std::string joined;
  for (const auto& slice : slices) {
    // The clamp to 0xFFFE keeps a long slice from being written as 0xFFFF, the mark of an absent
    // one.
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
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real name.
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
      // Opening a file creates no directories, so a name such as talk/R1.IDX needs its directory
      // made beforehand.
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
    // abort skips the atexit handlers, so the private directory and its files stay after a failed
    // check.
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

namespace {

// Up to 60 bytes of `text` from `at`, with every byte outside printable ASCII
// as a \x escape.
std::string excerpt(std::string_view text, std::size_t at) {
  std::string shown;
  for (std::size_t i = at; i < text.size() && i < at + 60; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    char escape[8];
    if (c >= 0x20 && c < 0x7F && c != '\\')
      shown += static_cast<char>(c);
    else {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  return shown;
}

} // namespace

void require_same(std::string_view got, std::string_view want, const char* what) {
  if (got == want)
    return;
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at])
    ++at;
  // Starts up to 20 bytes before the difference for context: one at byte 50 shows bytes 30 to 89.
  std::size_t from = at > 20 ? at - 20 : 0;
  std::fprintf(stderr, "at byte %zu of %zu (expected %zu):\n  got  %s\n  want %s\n", at, got.size(),
               want.size(), excerpt(got, from).c_str(), excerpt(want, from).c_str());
  require(false, what);
}

std::string as_printed(std::string_view text) {
  std::string printed;
  printed.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0; at < text.size();) {
    // The clamp turns npos into the text's end, so a last line without LF is copied and gains no
    // CR LF.
    std::size_t lf = std::min(text.find('\n', at), text.size());
    printed.append(text, at, lf - at);
    if (lf < text.size())
      printed += "\r\n";
    at = lf + 1;
  }
  return printed;
}

unsigned control(const std::optional<std::string_view>& slice, std::size_t i) {
  return slice && i < slice->size() ? static_cast<unsigned char>((*slice)[i]) : 0;
}

std::string repeated(std::string_view bytes, std::size_t length) {
  std::string all(bytes);
  // Whole copies are added, so 3 bytes repeated to 7 give 9. Without the empty test the loop would
  // never end.
  while (!bytes.empty() && all.size() < length)
    all += bytes;
  return all;
}

std::vector<std::optional<std::string_view>>
views(const std::vector<std::optional<std::string>>& files) {
  std::vector<std::optional<std::string_view>> all;
  // The views refer to the strings in `files`, which must stay alive and unchanged while they are
  // used.
  for (const auto& file : files)
    all.push_back(file ? std::optional<std::string_view>(*file) : std::nullopt);
  return all;
}

} // namespace zudezuv::fuzz
