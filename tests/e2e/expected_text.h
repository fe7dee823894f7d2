// Expected output built independently of the tool: texts as the tool prints
// them, and Japanese fixture texts in the code page the host stores.
#pragma once

#include "fixture/fixture.h"

#include <string>
#include <string_view>

namespace zudezuv::e2e {

// `text` as the tool prints it: each LF as CR LF, every other byte as it is.
std::string printed(std::string_view text);

// `utf8` in code page 932, converted by the C library's iconv(3).
using fixture::cp932;

} // namespace zudezuv::e2e
