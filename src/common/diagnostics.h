// The messages of a run on standard error: the one line for each data file
// that could not be opened or read to its end, said once for each path as
// it is met, and the hints that go with them. What became of each file is
// kept by its own open file (InputFile), and the walks hand that back to
// their callers, who take the exit status from it; nothing here is read
// for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {

struct Output;

// One data file, as the listing asked for it and as it was found.
struct FileFacts {
  std::string asked;      // the path the listing made: directory word and file name
  std::string read;       // the path opened or last tried: asked, or a name found in other case
  bool opened = false;    // a regular file, open for reading
  std::uint64_t size = 0; // its size in bytes, when opened...
  std::int64_t modified_seconds = 0; // ...and when it was last modified
  long modified_nanoseconds = 0;
  std::string reason;        // why it was not opened, when it was not
  std::string read_error;    // why a read of it failed, when one did...
  std::uint64_t read_to = 0; // ...and where: the first byte of it that could not be read
};

struct Diagnostics {
  std::string_view program = "zudezuv"; // the name that begins every message
  Output* messages = nullptr;           // standard error; no messages while null
  // Whether the messages may show UTF-8 characters as they are (the locale's
  // character set is UTF-8); otherwise every byte over 0x7F is escaped.
  // Unset until a message needs it: most runs give none, and reading the
  // locale maps its files.
  std::optional<bool> utf8_messages;
  // The words of the command line that name directories, as typed: a file
  // not found under one without its final '/' gets a hint.
  std::vector<std::string_view> directory_words;
  // The hint for a data file that is not there and whose directory words
  // are as typed, such as the names closest to a misspelt one, given the
  // file's place among its data set's files (DataPath::number); set by the
  // program for its listing, empty when it has none to give.
  std::function<std::string(std::size_t file)> near_miss;
  // The hints given so far: each is given once, on the first message it
  // belongs to, as the other files of the listing would repeat it.
  std::vector<std::string> hints_given;
  std::vector<FileFacts> files; // each path once, in the order first tried
};

// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) has the
// character set UTF-8; when that locale is not installed, when the name of
// the first of them that is set says so. The program's own locale stays the
// C locale.
bool locale_is_utf8();

// Whether a locale name such as "ja_JP.UTF-8" or "en_US.utf8@euro" names
// the character set UTF-8 (in any case, with or without the '-').
bool locale_name_is_utf8(std::string_view name);

// Whether the messages may show UTF-8 as it is: utf8_messages, read from
// the locale when first asked.
bool messages_in_utf8();

// The one record of this run, in this thread: the main thread's, or the one
// another thread set for itself (a thread that runs data sets sets its own,
// which begins empty and without messages).
Diagnostics& run_diagnostics();

// Makes `diagnostics` (null: none) this thread's record, for a thread that
// is not the main one; it must outlive the thread's use of it.
void set_thread_diagnostics(Diagnostics* diagnostics);

// Starts the record of a new run: forgets the files tried and the status
// of an earlier run in the same process (the benchmark and the tests run
// many), and keeps where the messages go.
void begin_run(std::string_view program);

// A text from outside the program (a command-line word, a path, a name read
// from a directory) as a message shows it: between single quotes, with
// every byte that could act on a terminal or is no character of the
// messages' character set escaped, so that the text cannot change the
// terminal's state nor break the message over two lines. \a \b \t \n \v
// \f \r stand for their control bytes, \\ and \' for a backslash and a
// quote, \ooo (three octal digits) for any other such byte; in UTF-8 the
// C1 controls and the line and paragraph separators are escaped byte by
// byte, and every other well-formed character is shown as it is.
std::string quote(std::string_view text);

// The same for a path or a name that usually needs no quotes: as it is
// when it holds nothing quote would escape, no space and no quote,
// otherwise quoted.
std::string quote_if_needed(std::string_view text);

// Writes "PROGRAM: text" as a line to the messages, at once.
void report(std::string_view text);

// Keeps the facts of one attempt to open a data file. The first time a path
// fails, its message is given: "PROGRAM: READ: REASON", then " (HINT)" when
// a hint is given that no message of the run has given yet. A path tried
// again is neither kept nor reported again.
void record_opening(FileFacts facts, std::string_view hint = {});

// A failure of a read that is no errno value: the file changed while it was
// read.
inline constexpr int changed_while_read = -3;

// Keeps the first failed read of the file of `facts` (its open file's own),
// with errno `error` at byte `offset`, in them and in the run's record of
// the path, and gives its message once for the path: "PROGRAM: READ: read
// error: REASON". A later one at a lower offset moves read_to there: the
// file's data stops at the first byte that could not be read.
void record_read_error(FileFacts& facts, int error, std::uint64_t offset);

// The facts of the path the listing asked for; null when it was never tried.
const FileFacts* find_file_facts(std::string_view asked);

} // namespace zudezuv
