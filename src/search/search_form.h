// The form in which text is searched: what a reader types and what the host
// wrote are compared after the same folding, so that full-width and
// half-width forms of the same letters find each other (ハンカク and ﾊﾝｶｸ,
// ＡＢＣ and ABC). The folding is Unicode's NFKC, as ICU implements it; a
// browser's String.prototype.normalize("NFKC") folds a query the same way.
#pragma once

#include <string>
#include <string_view>

namespace zudezuv {

// `utf8` in NFKC. A byte sequence that is not UTF-8 is folded as U+FFFD.
std::string search_form(std::string_view utf8);

} // namespace zudezuv
