#include "bench/bench_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace zudezuv::bench {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

constexpr std::string_view words[] = {
    "the",     "board",  "file",    "archive", "modem",   "tonight", "thanks",  "update",
    "version", "upload", "game",    "tool",    "source",  "text",    "chat",    "meeting",
    "reply",   "fixed",  "release", "driver",  "printer", "memory",  "disk",    "network",
    "friday",  "sysop",  "welcome", "please",  "read",    "first",   "new",     "old",
    "9600bps", "LHA",    "MS-DOS",  "PC-9801", "config",  "manual",  "problem", "works",
};

} // namespace

ChunkWriter::ChunkWriter(const std::filesystem::path& path) : path_(path) {
  std::filesystem::create_directories(path.parent_path());
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0)
    fail(path, "cannot create");
  buffer_.reserve(chunk + 64 * 1024);
}

ChunkWriter::~ChunkWriter() {
  if (fd_ >= 0)
    ::close(fd_);
}

void ChunkWriter::write_out() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      fail(path_, "cannot write");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  written_ += buffer_.size();
  buffer_.clear();
}

void ChunkWriter::finish() {
  write_out();
  if (::fsync(fd_) != 0)
    fail(path_, "cannot sync");
  if (::close(fd_) != 0)
    fail(path_, "cannot close");
  fd_ = -1;
}

void append_words(std::string& dest, Random& r, std::size_t length) {
  const std::size_t end = dest.size() + length;
  while (dest.size() < end) {
    if (dest.size() + length != end) // not the first word
      dest += ' ';
    if (r.below(3) == 0) {
      // Two to six hiragana (lead byte 0x82, trail 0x9F to 0xF1), as many
      // as fit whole.
      for (int n = r.between(2, 6); n > 0 && dest.size() + 2 <= end; --n) {
        dest += '\x82';
        dest += static_cast<char>(0x9F + r.below(0xF1 - 0x9F + 1));
      }
    } else {
      std::string_view word = words[r.below(std::size(words))];
      dest += word.substr(0, end - std::min(end, dest.size()));
    }
  }
  dest.resize(end, '.'); // a space at the very end, or no room for a kana
}

void append_lines(std::string& dest, Random& r, std::size_t total, int shortest, int longest) {
  const std::size_t end = dest.size() + total;
  while (dest.size() < end) {
    append_words(dest, r, static_cast<std::size_t>(r.between(shortest, longest)));
    dest += "\r\n";
  }
}

} // namespace zudezuv::bench
