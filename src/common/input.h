// Read-only access to the host's data files. A file that cannot be opened
// (missing, unreadable, or no regular file: a directory, a FIFO, a device)
// reads as an empty file: every read of it yields nothing. A read that
// fails (an I/O error of a failing disk, a network file system that went
// away) ends the file where it failed: from there on it reads as ending
// there, and what lies before stays readable. Each file that could not be
// opened or read to its end is named once on standard error and makes the
// run's exit status 3 (see common/diagnostics.h); the listing itself goes
// on as far as it can.
//
// A path is found as MS-DOS finds it: each of its parts that is not there as
// written is read as the one name of its directory that equals it without
// regard to the case of A to Z (for a directory on the way, the one such
// directory). The exact name always wins; two or more names that differ
// from it only in case are all left unread.
#pragma once

#include "common/diagnostics.h"
#include "common/host_tree.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zudezuv {

// What else takes the bytes of a data file as its walk reads them: the
// digest of an export, taken from the very reads the export is made of.
class ReadSink {
public:
  // The `n` bytes read at `offset`, in the order read.
  virtual void take(std::uint64_t offset, const unsigned char* bytes, std::size_t n) = 0;
  // The first byte it still needs: finish_reading reads on from there.
  virtual std::uint64_t wants_from() const = 0;

protected:
  ~ReadSink() = default;
};

// An open data file; closed when it goes out of scope. fd is -1 when the
// file could not be opened. It keeps what open_input found of it, so that a
// walk can hand each file's facts to its printers without looking them up.
struct InputFile {
  static constexpr std::uint64_t no_end = std::numeric_limits<std::uint64_t>::max();

  int fd = -1;
  // Empty for a file that was never opened by open_input. (Mutable, as
  // readable_end: a read that fails tells what became of the file.)
  mutable FileFacts facts;
  mutable std::uint64_t readable_end = no_end; // where a read failed: the file ends there
  ReadSink* sink = nullptr;                    // takes every byte read, when set

  InputFile() = default;
  explicit InputFile(int descriptor) : fd(descriptor) {}
  InputFile(InputFile&& other) noexcept
      : fd(std::exchange(other.fd, -1)), facts(std::move(other.facts)),
        readable_end(std::exchange(other.readable_end, no_end)),
        sink(std::exchange(other.sink, nullptr)) {}
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
};

enum class EntryKind { any, directory };

// A name looked up in a directory as above.
struct NameFound {
  std::string name;                // as it stands in the directory; empty when not found
  std::vector<std::string> others; // when not found: the names equal to it but for case, sorted
};

// Looks `name` up in `dir` (a directory word: empty for the current
// directory, else ending in '/'): `name` itself when it is there (as
// anything, even a broken link), else the one entry of `kind` that equals it
// without regard to case. Reads the directory only when the exact name is
// not there.
NameFound find_name(const std::string& dir, std::string_view name, EntryKind kind = EntryKind::any);

// The directory `name` inside `parent` (a directory word, with or without
// its final '/'; empty for the current directory), each part of the path
// found as above: the path of the directory found, ending in '/', or empty
// when there is no such directory or the case leaves more than one. An
// empty `name` finds `parent` itself.
// find_dir("HOST/", "BBS") is "HOST/bbs/" where the host's copy has bbs.
std::string find_dir(std::string_view parent, std::string_view name);

// The names in directory `dir` (a directory word as above), "." and ".."
// left out, sorted; none when it cannot be read.
std::vector<std::string> directory_names(const std::string& dir);

// Where a data file of a data set is to be found. The single-file programs
// name a path, found when it is opened (in any case, as above). A host's
// discovery has found the file already, in its tree: it is opened there,
// beneath its directory of the tree, and never through a link that leads
// outside the host.
struct DataPath {
  std::string path; // as the walk names it: directory word and name, shown by the exports
  const HostTree* tree = nullptr;
  int tree_dir = -1;     // with a tree: the directory it lies beneath...
  std::string beneath{}; // ...and its path there, as found (or as asked, when not found)
  std::string found{};   // with a tree: `path` as found, which the messages name
  std::string reason{};  // with a tree: why it cannot be opened, when the discovery knows
  // A file that several data sets read (the boards' one alias list): its
  // number in the host, from 1, so that what became of it is said once; 0
  // for one file's own.
  int shared = 0;
  ReadSink* sink = nullptr; // see InputFile::sink
  // Its place among its data set's files (see Diagnostics::near_miss).
  int number = -1;
};

// The reason a file is not read when `names` (two or more, sorted) all equal
// its name but for case: "2 names differ from it only in case ('a', 'A');
// none was read"; or, when they are those of `directory` on its way, "2
// directories differ from 'BBS' only in case (...)".
std::string names_differ_in_case(std::span<const std::string> names,
                                 std::string_view directory = {});

// Opens the data file as above: open_input(file.path) when it has no tree.
InputFile open_input(const DataPath& file);

// One data file of a data set as a walk hands it to its printers: the
// walk's name for it ("note_index", "line_file", ...), the path it made,
// and what became of it, from the walk's own InputFile; null when the walk
// did not open it (a file that its depth or form does not read, or one
// after a file that ended the walk).
struct DataFile {
  std::string_view name;
  std::string_view path;
  const FileFacts* facts;
};

// Opens `path` for reading only, finding its last part in any case as above.
// The access time is left alone where the system allows it, so that listing
// an archive does not touch it. When the file is missing, the path begins
// with one of the run's directory words (see Diagnostics) that lacks its
// final '/', and the path with that '/' is there, the message asks whether
// that was meant.
InputFile open_input(const std::string& path);

// Reads up to `n` bytes at byte `offset` of the file; returns how many were
// read. Fewer than `n` means the file ended there (or could not be read
// further: the failure is then reported once, see above).
std::size_t read_at(const InputFile& file, std::uint64_t offset, void* dest, std::size_t n);

// The size of the file in bytes as it is now, or where a read of it failed
// when that is sooner; 0 for a file that could not be opened.
std::uint64_t file_size(const InputFile& file);

// What the walk does last with each file it opened: reads the rest of it
// for its sink, when it has one, and checks that the file is as it was
// when opened (its size and modification time). A file that changed is
// reported as a failed read, "the file changed while it was read": what
// was read of it may be of two versions.
void finish_reading(const InputFile& file);

// A file read from its start, through a buffer of its own, as a sequence of
// whole records or single bytes.
struct Reader {
  static constexpr std::size_t capacity = 64 * 1024;

  InputFile file;
  std::uint64_t position = 0; // where in the file the next read begins
  std::size_t begin = 0;      // next unread byte of buffer
  std::size_t end = 0;        // end of the valid bytes of buffer
  bool at_end = false;        // the file has nothing more to give
  unsigned char buffer[capacity];
};

void open_reader(Reader& reader, const std::string& path);
void open_reader(Reader& reader, const DataPath& file);

// Refills the buffer; returns false when the file has no more bytes.
bool refill(Reader& reader);

// Refills until the buffer holds at least `n` unread bytes (n at most
// capacity); false when the file ends first.
bool hold(Reader& reader, std::size_t n);

// The next `n` bytes of the file (n at most capacity) where they lie in the
// reader's buffer, valid until the reader is used again; null when the file
// holds fewer than `n` more: a final fragment shorter than `n` is never
// delivered.
inline const unsigned char* next_record(Reader& reader, std::size_t n) {
  if (reader.end - reader.begin < n && !hold(reader, n))
    return nullptr;
  const unsigned char* record = reader.buffer + reader.begin;
  reader.begin += n;
  return record;
}

// The next byte of the file, or -1 at its end.
inline int read_byte(Reader& reader) {
  if (reader.begin == reader.end && !refill(reader))
    return -1;
  return reader.buffer[reader.begin++];
}

} // namespace zudezuv
