/*
 * Forwards each conversion unchanged to the block converter, whose header the includers of
 * utf8_form.h so need not see.
 */
#include "output/utf8_form.h"

#include "encoding/cp932_blocks.h"

namespace zudezuv {

std::size_t convert_to_utf8(Cp932Table& table, const unsigned char* in, std::size_t n,
                            std::size_t readable, bool final, char*& to) {
  return cp932_blocks::convert_utf8(table, in, n, readable, final, to);
}

} // namespace zudezuv
