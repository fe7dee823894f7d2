#include "e2e/expected_text.h"

#include <iconv.h>
#include <stdexcept>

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

std::string cp932(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("no CP932 converter");
  std::string in(utf8);
  std::string out(in.size() * 2, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t src_left = in.size();
  std::size_t dst_left = out.size();
  const bool converted =
      iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!converted)
    throw std::runtime_error("text not in CP932");
  out.resize(out.size() - dst_left);
  return out;
}

} // namespace zudezuv::e2e
