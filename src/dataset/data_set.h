// A data set: one board (note file set), one library or one talk room, as
// one value made once, by the command line from the words typed or by a
// host's discovery from what it found, and handed to the walk of its
// format. Running it hands back what happened to it (DataSetRun): nothing
// is learnt afterwards from the output or from the run's diagnostics.
#pragma once

#include "common/input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {

enum class DataSetKind : std::uint8_t { notes, library, talk };

inline constexpr std::size_t data_set_kinds = 3;

// The most files a data set reads (a board reads five).
inline constexpr std::size_t max_data_files = 5;

struct DataSet {
  DataSetKind kind = DataSetKind::notes;
  // The board's name, the library's directory name or the room word, as
  // typed or as found: bytes of the local file system.
  std::string name;
  // The directory words the walk is given: the BBS directory, the library's
  // own directory or the TALK directory, each ending in '/' as the user or
  // the discovery gave it; and the OTHERS directory of a board.
  std::string dir;
  std::string others;
  // The files its walk reads, in the walk's order (see the format's files),
  // each path made once from the words.
  std::array<DataPath, max_data_files> files{};
  std::size_t file_count = 0;
  // The sizes of the files a host's discovery found, summed: what reading
  // it costs.
  std::uint64_t input_bytes = 0;

  std::span<const DataPath> data_files() const { return {files.data(), file_count}; }
};

// The records an export wrote, counted by kind as it wrote them, in the
// order each kind was first written.
struct RecordCounts {
  static constexpr std::size_t max_kinds = 8;

  std::array<std::string_view, max_kinds> kinds{}; // names of static storage
  std::array<std::uint64_t, max_kinds> counts{};
  std::size_t size = 0;
  std::size_t last = 0; // the kind counted last: records of one kind come in runs

  void count(std::string_view kind) {
    if (size > 0 && kinds[last].data() == kind.data()) {
      ++counts[last];
      return;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (kinds[i] == kind) {
        ++counts[last = i];
        return;
      }
    }
    if (size < max_kinds) {
      kinds[size] = kind;
      counts[last = size++] = 1;
    }
  }

  std::uint64_t of(std::string_view kind) const {
    for (std::size_t i = 0; i < size; ++i) {
      if (kinds[i] == kind)
        return counts[i];
    }
    return 0;
  }
};

// What became of one file of a data set in its walk.
struct FileRun {
  bool tried = false;          // the walk opened it (or tried to): its form reads it
  FileFacts facts;             // as open_input found it, and how a read of it failed
  bool partial_record = false; // it ends in bytes after its last whole record
};

// What happened when a data set was walked: each of its files, in the order
// of DataSet::files, and what its printer counted.
struct DataSetRun {
  std::array<FileRun, max_data_files> files{};
  std::size_t file_count = 0;
  RecordCounts records;
  // Files besides its own that its printer read for it (the files of a
  // library's entries, copied into a site) and that could not be read: a
  // link out of the host, a read that failed. Said, and counted, as its own
  // files are.
  std::vector<FileFacts> other_files{};

  std::span<const FileRun> data_files() const { return {files.data(), file_count}; }

  bool file_not_opened() const {
    for (const FileRun& file : data_files()) {
      if (file.tried && !file.facts.opened)
        return true;
    }
    for (const FileFacts& file : other_files) {
      if (!file.opened)
        return true;
    }
    return false;
  }
  bool file_not_read() const {
    for (const FileRun& file : data_files()) {
      if (file.tried && !file.facts.read_error.empty())
        return true;
    }
    for (const FileFacts& file : other_files) {
      if (!file.read_error.empty())
        return true;
    }
    return false;
  }
  bool partial_records() const {
    for (const FileRun& file : data_files()) {
      if (file.partial_record)
        return true;
    }
    return false;
  }
  // Every file it tried was opened and read to its end.
  bool complete_input() const { return !file_not_opened() && !file_not_read(); }
};

// Sets `run.files[index]` from the walk's own open file of it, once the
// walk is done with it (see finish_reading): one made of records of
// `record_size` bytes (0 for one of text) ends in a partial record when its
// size is no whole number of them.
void take_file_run(DataSetRun& run, std::size_t index, const InputFile& file,
                   std::size_t record_size);

// The same from the facts of a file the walk read and closed already.
void take_file_run(DataSetRun& run, std::size_t index, const FileFacts& facts);

} // namespace zudezuv
