/*
 * Puts a CR before each LF, even one already following a CR.
 */
#include "e2e/expected_text.h"

namespace zudezuv::e2e {

std::string printed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

} // namespace zudezuv::e2e
