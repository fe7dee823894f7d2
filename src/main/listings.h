// zudezuv's entry points for the command line: the text listings, the
// Shift-JIS usage text and the output forms.
#pragma once

#include "command/dispatch.h"

namespace zudezuv {

extern const EntryPoints listings;

} // namespace zudezuv
