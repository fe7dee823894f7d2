#include "common/input.h"

#include "common/ascii_case.h"
#include "common/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zudezuv {

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0)
      ::close(fd);
    fd = std::exchange(other.fd, -1);
    facts = std::move(other.facts);
    readable_end = std::exchange(other.readable_end, no_end);
    sink = std::exchange(other.sink, nullptr);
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
  struct timespec modified {};
};

// O_NONBLOCK: opening a FIFO that nobody writes to would otherwise wait for
// ever. It is taken off again below; a regular file never waits anyway.
constexpr int open_flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The rest of opening a data file, once open(2) gave `fd` (or failed with
// `error`).
Attempt take_opened(int fd, int error);

// Opens exactly `path`.
Attempt open_exact(const std::string& path) {
  int fd = ::open(path.c_str(), open_flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) // O_NOATIME is for the file's owner only
    fd = ::open(path.c_str(), open_flags);
  return take_opened(fd, errno);
}

// Opens `file.beneath` in its host's tree.
Attempt open_in_host(const DataPath& file) {
  int error = 0;
  int fd = open_in_tree(*file.tree, file.tree_dir, file.beneath, open_flags | O_NOATIME, error);
  if (fd < 0 && error == EPERM)
    fd = open_in_tree(*file.tree, file.tree_dir, file.beneath, open_flags, error);
  return take_opened(fd, error);
}

Attempt take_opened(int fd, int error) {
  if (fd < 0)
    return {.error = error};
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
  return {.fd = fd, .size = static_cast<std::uint64_t>(status.st_size), .modified = status.st_mtim};
}

// `dir` as a path to open: the current directory when empty.
const char* directory_path(const std::string& dir) {
  return dir.empty() ? "." : dir.c_str();
}

// Whether `entry` of directory `dir` is a directory, or a link to one.
bool is_directory(const std::string& dir, const dirent& entry) {
  if (entry.d_type == DT_DIR)
    return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
    return false;
  struct stat status;
  return ::stat((dir + entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// `dir` with a final '/' when it has none and is not empty.
std::string as_directory_word(std::string_view dir) {
  std::string word(dir);
  if (!word.empty() && word.back() != '/')
    word += '/';
  return word;
}

// Where `path` leads once every part of it is found as MS-DOS finds names:
// each directory on the way as a directory, the last part as any entry.
struct PathFound {
  std::string path;                 // the path found; when not found, as far as it was found
  bool found = false;               // every part was there, as written or in other case
  std::string ambiguous;            // the part that more than one name matched, as written
  std::vector<std::string> names;   // those names
  bool ambiguous_directory = false; // that part is a directory on the way
};

PathFound find_path(std::string_view path) {
  PathFound result;
  std::string& done = result.path;
  std::size_t at = 0;
  if (path.starts_with('/')) {
    done.push_back('/');
    at = 1;
  }
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const bool last = slash == std::string_view::npos;
    const std::string_view part = path.substr(at, last ? std::string_view::npos : slash - at);
    if (part.empty() || part == "." || part == "..") {
      done.append(part);
    } else {
      NameFound found = find_name(done, part, last ? EntryKind::any : EntryKind::directory);
      if (found.name.empty()) {
        result.ambiguous = std::string(part);
        result.names = std::move(found.others);
        result.ambiguous_directory = !last && !result.names.empty();
        done.append(path.substr(at));
        return result;
      }
      done.append(found.name);
    }
    if (last)
      break;
    done += '/';
    at = slash + 1;
  }
  result.found = true;
  return result;
}

// "did you mean DIR/ ?" when `path` begins with a directory word that has
// no final '/' and the path with one is there.
std::string slash_hint(const std::string& path) {
  for (std::string_view word : run_diagnostics().directory_words) {
    if (word.empty() || word.back() == '/' || !std::string_view(path).starts_with(word))
      continue;
    std::string with_slash = path;
    with_slash.insert(word.size(), 1, '/');
    if (find_path(with_slash).found)
      return "did you mean " + quote_if_needed(with_slash.substr(0, word.size() + 1)) + " ?";
  }
  return {};
}

std::string ambiguity_text(std::span<const std::string> names, std::string_view directory) {
  std::string text = std::to_string(names.size()) +
                     (!directory.empty() ? " directories differ from " + quote_if_needed(directory)
                                         : std::string(" names differ from it")) +
                     " only in case (";
  for (std::size_t i = 0; i < names.size(); ++i)
    text.append(i == 0 ? "" : ", ").append(quote_if_needed(names[i]));
  return text + "); none was read";
}

// Why `found` is no path: two or more names matched one of its parts.
std::string ambiguity_text(const PathFound& found) {
  return ambiguity_text(found.names, found.ambiguous_directory ? found.ambiguous : "");
}

std::string reason_text(int error) {
  if (error == leads_outside_host)
    return std::string(leads_outside_host_text);
  return error == not_regular ? "not a regular file" : std::strerror(error);
}

} // namespace

NameFound find_name(const std::string& dir, std::string_view name, EntryKind kind) {
  NameFound found;
  struct stat status;
  const std::string exact = dir + std::string(name);
  if (::lstat(exact.c_str(), &status) == 0) {
    found.name = name; // even a broken link: the exact name wins
    return found;
  }
  DIR* listing = ::opendir(directory_path(dir));
  if (listing == nullptr)
    return found;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == name) { // made since the lstat above
      names = {std::string(name)};
      break;
    }
    if (equal_ignoring_case(entry_name, name) &&
        (kind == EntryKind::any || is_directory(dir, *entry)))
      names.emplace_back(entry_name);
  }
  ::closedir(listing);
  if (names.size() == 1) {
    found.name = std::move(names.front());
  } else {
    std::sort(names.begin(), names.end());
    found.others = std::move(names);
  }
  return found;
}

std::string find_dir(std::string_view parent, std::string_view name) {
  while (name.ends_with('/'))
    name.remove_suffix(1);
  // The final '/' makes the last part a directory's.
  std::string path = as_directory_word(parent);
  if (!name.empty())
    path.append(name).append("/");
  const PathFound found = find_path(path);
  struct stat status;
  if (!found.found || ::stat(found.path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return {};
  return found.path;
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(directory_path(dir));
  if (listing == nullptr)
    return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Opens `path` as open_input does; a file that is not there is the data
// set's file number `file` (see Diagnostics::near_miss), or none (-1).
InputFile open_path(const std::string& path, int file);

} // namespace

InputFile open_input(const std::string& path) {
  return open_path(path, -1);
}

namespace {

InputFile open_path(const std::string& path, int file_number) {
  Attempt attempt = open_exact(path);
  FileFacts facts;
  facts.asked = path;
  facts.read = path;
  std::string hint;
  if (attempt.fd < 0 && attempt.error == ENOENT) {
    // The directories are read only now, when the path is not there as
    // written.
    const PathFound found = find_path(path);
    if (found.found) {
      facts.read = found.path;
      attempt = open_exact(facts.read);
    } else if (!found.names.empty()) {
      facts.reason = ambiguity_text(found);
    } else {
      hint = slash_hint(path);
      if (hint.empty() && file_number >= 0 && run_diagnostics().near_miss)
        hint = run_diagnostics().near_miss(static_cast<std::size_t>(file_number));
    }
  }
  facts.opened = attempt.fd >= 0;
  facts.size = attempt.size;
  facts.modified_seconds = attempt.modified.tv_sec;
  facts.modified_nanoseconds = attempt.modified.tv_nsec;
  if (!facts.opened && facts.reason.empty())
    facts.reason = reason_text(attempt.error);
  record_opening(facts, hint);
  InputFile file(attempt.fd);
  file.facts = std::move(facts);
  return file;
}

} // namespace

std::string names_differ_in_case(std::span<const std::string> names, std::string_view directory) {
  return ambiguity_text(names, directory);
}

InputFile open_input(const DataPath& file) {
  if (file.tree == nullptr) {
    InputFile opened = open_path(file.path, file.number);
    opened.sink = file.sink;
    return opened;
  }
  FileFacts facts;
  facts.asked = file.path;
  facts.read = file.found.empty() ? file.path : file.found;
  Attempt attempt;
  if (file.reason.empty())
    attempt = open_in_host(file);
  facts.opened = attempt.fd >= 0;
  facts.size = attempt.size;
  facts.modified_seconds = attempt.modified.tv_sec;
  facts.modified_nanoseconds = attempt.modified.tv_nsec;
  if (!facts.opened)
    facts.reason = file.reason.empty() ? reason_text(attempt.error) : file.reason;
  record_opening(facts);
  InputFile opened(attempt.fd);
  opened.facts = std::move(facts);
  opened.sink = file.sink;
  return opened;
}

namespace {

// One read of up to `n` bytes at `offset`, none past where a read failed
// before; returns how many bytes it gave, 0 at the end. Every read of a
// data file comes here. EINTR is tried again; any other failure is kept and
// reported, and the file ends where it happened.
std::size_t read_once(const InputFile& file, std::uint64_t offset, unsigned char* dest,
                      std::size_t n) {
  if (file.fd < 0 || offset >= file.readable_end)
    return 0;
  if (n > file.readable_end - offset)
    n = static_cast<std::size_t>(file.readable_end - offset);
  for (;;) {
    const ssize_t got = ::pread(file.fd, dest, n, static_cast<off_t>(offset));
    if (got >= 0) {
      if (file.sink != nullptr && got > 0)
        file.sink->take(offset, dest, static_cast<std::size_t>(got));
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      file.readable_end = offset;
      record_read_error(file.facts, errno, offset);
      return 0;
    }
  }
}

} // namespace

std::size_t read_at(const InputFile& file, std::uint64_t offset, void* dest, std::size_t n) {
  auto* p = static_cast<unsigned char*>(dest);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t got = read_once(file, offset + done, p + done, n - done);
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

std::uint64_t file_size(const InputFile& file) {
  if (file.fd < 0)
    return 0;
  struct stat status;
  if (::fstat(file.fd, &status) != 0)
    return 0;
  return std::min(static_cast<std::uint64_t>(status.st_size), file.readable_end);
}

void finish_reading(const InputFile& file) {
  if (file.fd < 0)
    return;
  if (file.sink != nullptr) {
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(Reader::capacity);
    while (read_at(file, file.sink->wants_from(), buffer.get(), Reader::capacity) > 0) {
    }
  }
  struct stat status;
  if (::fstat(file.fd, &status) != 0)
    return;
  if (static_cast<std::uint64_t>(status.st_size) != file.facts.size ||
      status.st_mtim.tv_sec != file.facts.modified_seconds ||
      status.st_mtim.tv_nsec != file.facts.modified_nanoseconds)
    record_read_error(file.facts, changed_while_read,
                      std::min<std::uint64_t>(file.facts.size, status.st_size));
}

void open_reader(Reader& reader, const std::string& path) {
  open_reader(reader, DataPath{path});
}

void open_reader(Reader& reader, const DataPath& file) {
  reader.file = open_input(file);
  reader.position = 0;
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
  if (!reader.at_end && reader.end < Reader::capacity) {
    const std::size_t got = read_once(reader.file, reader.position, reader.buffer + reader.end,
                                      Reader::capacity - reader.end);
    reader.position += got;
    reader.end += got;
    reader.at_end = got == 0; // the end of the file, or where it could not be read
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
