#pragma once

#include <string_view>

namespace zudezuv {

// The 18 lines printed when no switch is given: 860 bytes of Shift-JIS
// text, each line ending in "\n".
extern const std::string_view usage_text;

} // namespace zudezuv
