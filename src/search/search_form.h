// The one form in which text is searched: the database's full-text index
// and the site's search both index text in it, and a query is put into it
// before it is looked for, so that full-width and half-width kana, letters
// and digits (ｶﾅ and カナ, ＡＢＣ and ABC) find each other. The form is
// Unicode's NFKC, computed from tables that the build asks of ICU (see
// make_search_tables.cpp), so that the programs need not load ICU.
#pragma once

#include <string>
#include <string_view>

namespace zudezuv {

// `utf8` in NFKC. A byte that begins no well-formed UTF-8 character gives
// U+FFFD, and the text goes on with the next byte.
std::string search_form(std::string_view utf8);

// The same, appended to `out` (which is not cleared): for a caller that
// keeps one buffer for many texts.
void append_search_form(std::string_view utf8, std::string& out);

// Whether `utf8` is its own search form, as most texts are: well-formed,
// and made only of characters that the form leaves as they are wherever
// they stand (ASCII, kana, kanji). A quick look, much quicker than making
// the form; false may also be said of a few texts that are in it.
bool is_search_form(std::string_view utf8);

} // namespace zudezuv
