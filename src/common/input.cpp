#include "common/input.h"

#include "common/ascii_case.h"
#include "common/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

namespace {

// Why a file that was opened is still no data file; not an errno value.
constexpr int not_regular = -1;

struct Attempt {
  int fd = -1;
  int error = 0; // errno or not_regular, when fd is -1
  std::uint64_t size = 0;
};

// Opens exactly `path`.
Attempt open_exact(const std::string& path) {
  // O_NONBLOCK: opening a FIFO that nobody writes to would otherwise wait for
  // ever. It is taken off again below; a regular file never waits anyway.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) // O_NOATIME is for the file's owner only
    fd = ::open(path.c_str(), flags);
  if (fd < 0)
    return {.error = errno};
  // Only a regular file is a data file. A directory, a FIFO or a device (one
  // such as /dev/zero never ends) reads as a missing file.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {.error = not_regular};
  }
  int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags >= 0)
    ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  return {.fd = fd, .size = static_cast<std::uint64_t>(status.st_size)};
}

// The names of directory `dir` (the current one when empty) that equal
// `name` without regard to case, sorted; empty when the exact name is among
// them (a broken link, say: the exact name wins even then) or the directory
// cannot be read.
std::vector<std::string> names_in_other_case(const std::string& dir, std::string_view name) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr)
    return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == name) {
      names.clear();
      break;
    }
    if (equal_ignoring_case(entry_name, name))
      names.emplace_back(entry_name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Where the last part of a path begins.
std::size_t name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Whether `path` is there as it or in other case; only asked about paths
// that were not found, so its cost is no listing's.
bool found_in_any_case(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0)
    return true;
  const std::size_t start = name_start(path);
  return names_in_other_case(path.substr(0, start), std::string_view(path).substr(start)).size() ==
         1;
}

// "did you mean DIR/ ?" when `path` begins with a directory word that has
// no final '/' and the path with one is there.
std::string slash_hint(const std::string& path) {
  for (std::string_view word : run_diagnostics().directory_words) {
    if (word.empty() || word.back() == '/' || !std::string_view(path).starts_with(word))
      continue;
    std::string with_slash = path;
    with_slash.insert(word.size(), 1, '/');
    if (found_in_any_case(with_slash))
      return "did you mean " + quote_if_needed(with_slash.substr(0, word.size() + 1)) + " ?";
  }
  return {};
}

std::string reason_text(int error) {
  return error == not_regular ? "not a regular file" : std::strerror(error);
}

} // namespace

InputFile open_input(const std::string& path) {
  Attempt attempt = open_exact(path);
  FileFacts facts;
  facts.asked = path;
  facts.read = path;
  std::string hint;
  if (attempt.fd < 0 && attempt.error == ENOENT) {
    // The directory is read only now, when the name is not there as written.
    const std::size_t start = name_start(path);
    const std::vector<std::string> names =
        names_in_other_case(path.substr(0, start), std::string_view(path).substr(start));
    if (names.size() == 1) {
      facts.read = path.substr(0, start) + names.front();
      attempt = open_exact(facts.read);
    } else if (names.size() > 1) {
      facts.reason = std::to_string(names.size()) + " names differ from it only in case (";
      for (std::size_t i = 0; i < names.size(); ++i)
        facts.reason.append(i == 0 ? "" : ", ").append(quote_if_needed(names[i]));
      facts.reason += "); none was read";
    } else {
      hint = slash_hint(path);
    }
  }
  facts.opened = attempt.fd >= 0;
  facts.size = attempt.size;
  if (!facts.opened && facts.reason.empty())
    facts.reason = reason_text(attempt.error);
  record_opening(std::move(facts), hint);
  return InputFile(attempt.fd);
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
