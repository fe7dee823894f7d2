#include "common/input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv {

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0)
      ::close(fd);
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd >= 0)
    ::close(fd);
}

InputFile open_input(const std::string& path) {
  // O_NONBLOCK: opening a FIFO that nobody writes to would otherwise wait for
  // ever. It is taken off again below; a regular file never waits anyway.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) // O_NOATIME is for the file's owner only
    fd = ::open(path.c_str(), flags);
  if (fd < 0)
    return InputFile();
  // Only a regular file is a data file. A directory, a FIFO or a device (one
  // such as /dev/zero never ends) reads as a missing file.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return InputFile();
  }
  int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags >= 0)
    ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  return InputFile(fd);
}

std::size_t read_at(const InputFile& file, std::uint64_t offset, void* dest, std::size_t n) {
  if (file.fd < 0)
    return 0;
  auto* p = static_cast<unsigned char*>(dest);
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(file.fd, p + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::uint64_t file_size(const InputFile& file) {
  if (file.fd < 0)
    return 0;
  off_t size = ::lseek(file.fd, 0, SEEK_END);
  ::lseek(file.fd, 0, SEEK_SET);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

void open_reader(Reader& reader, const std::string& path) {
  reader.file = open_input(path);
  reader.begin = 0;
  reader.end = 0;
  reader.at_end = reader.file.fd < 0;
}

bool refill(Reader& reader) {
  // Keep the unread tail, so that a record split across two reads of the
  // file still arrives whole.
  std::size_t tail = reader.end - reader.begin;
  if (tail > 0 && reader.begin > 0)
    std::memmove(reader.buffer, reader.buffer + reader.begin, tail);
  reader.begin = 0;
  reader.end = tail;
  while (!reader.at_end && reader.end < Reader::capacity) {
    ssize_t got = ::read(reader.file.fd, reader.buffer + reader.end, Reader::capacity - reader.end);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      reader.at_end = true; // end of file, or a read error: the file ends here
      break;
    }
    reader.end += static_cast<std::size_t>(got);
    break;
  }
  return reader.end > tail;
}

bool hold(Reader& reader, std::size_t n) {
  while (reader.end - reader.begin < n) {
    if (!refill(reader))
      return false;
  }
  return true;
}

} // namespace zudezuv
