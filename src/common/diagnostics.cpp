#include "common/diagnostics.h"

#include "common/ascii_case.h"
#include "output/output.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>
#include <utility>

namespace zudezuv {

bool locale_name_is_utf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos)
    return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return equal_ignoring_case(codeset, "UTF-8") || equal_ignoring_case(codeset, "UTF8");
}

bool locale_is_utf8() {
  // The environment's character set is read, and the C locale put back, so
  // that nothing else the program does depends on the environment's locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // A locale named but not installed (often so over ssh): its name says
    // what the terminal shows. The first variable set decides, as the C
    // library would have taken it.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name != nullptr && *name != '\0')
        return locale_name_is_utf8(name);
    }
    return false;
  }
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

bool messages_in_utf8() {
  std::optional<bool>& utf8 = run_diagnostics().utf8_messages;
  if (!utf8)
    utf8 = locale_is_utf8();
  return *utf8;
}

namespace {

// A thread's own record, set by the thread for the length of its work. A
// pointer: a thread_local object with a destructor registers it at first
// use, which allocates, and the C library ends the program when that fails.
thread_local Diagnostics* thread_diagnostics = nullptr;

} // namespace

Diagnostics& run_diagnostics() {
  // The main thread's is a plain static, for the same reason.
  static Diagnostics main_thread;
  if (::gettid() == ::getpid())
    return main_thread;
  if (thread_diagnostics != nullptr)
    return *thread_diagnostics;
  // A thread that set none writes no messages and keeps no record.
  static Diagnostics other_threads;
  other_threads.messages = nullptr;
  return other_threads;
}

void set_thread_diagnostics(Diagnostics* diagnostics) {
  thread_diagnostics = diagnostics;
}

void begin_run(std::string_view program) {
  Diagnostics& diagnostics = run_diagnostics();
  diagnostics.program = program;
  diagnostics.directory_words.clear();
  diagnostics.near_miss = nullptr;
  diagnostics.hints_given.clear();
  diagnostics.files.clear();
}

namespace {

// The length of the character that begins `text` when it is well-formed
// UTF-8 that a message may show as it is; 0 otherwise (a byte that begins
// no character, a character cut short, an overlong or surrogate form, a C1
// control, a line or paragraph separator).
std::size_t shown_utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80; // the bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;   // no overlong form
    high = lead == 0xED ? 0x9F : high; // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;   // no overlong form
    high = lead == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
  }
  if (lead == 0xC2 && byte(1) <= 0x9F) // U+0080 to U+009F
    return 0;
  if (lead == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) // U+2028, U+2029
    return 0;
  return length;
}

void append_escape(std::string& out, unsigned char byte) {
  static constexpr char letters[] = "abtnvfr"; // for the bytes 7 to 13
  out += '\\';
  if (byte >= '\a' && byte <= '\r') {
    out += letters[byte - '\a'];
  } else if (byte == '\\' || byte == '\'') {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
  }
}

// Appends `text` to `out` with the escapes of quote, but not its quotes;
// returns whether anything was escaped.
bool append_escaped(std::string& out, std::string_view text) {
  const bool utf8 = messages_in_utf8();
  bool escaped = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
      out += text[i++];
      continue;
    }
    const std::size_t length = utf8 && byte >= 0x80 ? shown_utf8_length(text.substr(i)) : 0;
    if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    append_escape(out, byte);
    escaped = true;
    ++i;
  }
  return escaped;
}

} // namespace

std::string quote(std::string_view text) {
  std::string quoted = "'";
  append_escaped(quoted, text);
  quoted += '\'';
  return quoted;
}

std::string quote_if_needed(std::string_view text) {
  std::string shown;
  if (!append_escaped(shown, text) && !text.empty() && text.find(' ') == std::string_view::npos)
    return shown;
  return quote(text);
}

void report(std::string_view text) {
  Output* out = run_diagnostics().messages;
  if (out == nullptr)
    return;
  put(*out, run_diagnostics().program);
  put(*out, ": ");
  put(*out, text);
  put(*out, '\n');
  flush(*out); // at once, so that each message stands where it happened
}

const FileFacts* find_file_facts(std::string_view asked) {
  const std::vector<FileFacts>& files = run_diagnostics().files;
  auto found = std::find_if(files.begin(), files.end(),
                            [&](const FileFacts& facts) { return facts.asked == asked; });
  return found == files.end() ? nullptr : &*found;
}

void record_opening(FileFacts facts, std::string_view hint) {
  if (find_file_facts(facts.asked) != nullptr)
    return;
  Diagnostics& diagnostics = run_diagnostics();
  if (!facts.opened) {
    std::string message = quote_if_needed(facts.read) + ": " + facts.reason;
    std::vector<std::string>& given = diagnostics.hints_given;
    if (!hint.empty() && std::find(given.begin(), given.end(), hint) == given.end()) {
      message.append(" (").append(hint).append(")");
      given.emplace_back(hint);
    }
    report(message);
  }
  diagnostics.files.push_back(std::move(facts));
}

void record_read_error(FileFacts& facts, int error, std::uint64_t offset) {
  if (!facts.read_error.empty()) {
    // A later failure before the first: the file's data stops there.
    facts.read_to = std::min(facts.read_to, offset);
    return;
  }
  facts.read_error =
      error == changed_while_read ? "the file changed while it was read" : std::strerror(error);
  facts.read_to = offset;
  Diagnostics& diagnostics = run_diagnostics();
  // The run's record of the path, which says each path once.
  auto known =
      std::find_if(diagnostics.files.begin(), diagnostics.files.end(),
                   [&](const FileFacts& run_facts) { return run_facts.asked == facts.asked; });
  if (known != diagnostics.files.end()) {
    if (!known->read_error.empty())
      return;
    known->read_error = facts.read_error;
    known->read_to = offset;
  }
  report(quote_if_needed(facts.read) + ": read error: " + facts.read_error);
}

} // namespace zudezuv
