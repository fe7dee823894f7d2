/*
 * Builds the line word by word, giving each word the plainest form that the shell reads back
 * unchanged: bare, in single quotes, or in $'...' with escapes. The program's name goes in as
 * given, unquoted.
 */
#include "host/shell_command.h"

#include <algorithm>

namespace zudezuv::host {

namespace {

bool plain_in_shell(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:=@%").find(c) != std::string_view::npos;
}

void append_quoted(std::string& line, std::string_view word) {
  // all_of holds for an empty word too, so emptiness is tested first: added bare, the word would
  // vanish from the line, while the quoted form gives ''.
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain_in_shell)) {
    line += word;
    return;
  }
  const bool printable = std::all_of(word.begin(), word.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (printable) {
    line += '\'';
    for (char c : word) {
      // Nothing can be escaped within single quotes, so a quote closes them, stands escaped, and
      // opens them again: it's becomes 'it'\''s'.
      if (c == '\'')
        line += "'\\''";
      else
        line += c;
    }
    line += '\'';
    return;
  }
  static constexpr char hex[] = "0123456789abcdef";
  line += "$'";
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 0xF];
    } else {
      line += c;
    }
  }
  line += '\'';
}

} // namespace

std::string shell_command(std::string_view program, const std::vector<std::string>& words) {
  std::string line(program);
  for (const std::string& word : words) {
    line += ' ';
    append_quoted(line, word);
  }
  return line;
}

} // namespace zudezuv::host
