// Text written into HTML pages. Every text the pages show goes through one
// of these writers, so that nothing from the host's files can become markup:
// `<`, `>`, `&`, `"` and `'` leave as character references, in element
// content and in attribute values alike.
//
// The host's texts are code page 932, decoded by the same table as the
// listings' UTF-8 form (common/text_decoding.h). A byte that begins no valid
// character shows as U+FFFD, and a control byte (other than a tab) as its
// Control Pictures sign; in element content each of these is wrapped in a
// span whose title gives the byte's value, so a reader can tell where the
// files were damaged. Inside an attribute value or the page title, where no
// markup can go, the sign alone is written.
#pragma once

#include "encoding/text_decoding.h"
#include "output/output.h"

#include <span>
#include <string>
#include <string_view>

namespace zudezuv::site {

// Where a host text goes.
enum class Place {
  content,   // element content: signs in spans with their byte's value
  attribute, // an attribute value or the title: the signs alone
};

// What a line feed (0x0A) in a text is.
enum class Breaks {
  none,     // a byte like any control byte: a field has no lines
  line_end, // a line end: written as LF inside a block that keeps its line ends
};

// ASCII or UTF-8 of the tool's own, escaped.
void put_escaped(Output& out, std::string_view text);

// Host text decoded from code page 932 and escaped. A CR LF pair is one line
// end when `breaks` is line_end; a lone CR is always a control byte.
void put_host_text(Output& out, Cp932Table& table, std::string_view bytes, Place place,
                   Breaks breaks = Breaks::none);

// A host text that arrives in pieces (a library description read through a
// window of its file): a character or a CR LF pair split between two pieces
// is decoded whole.
struct HostTextStream {
  int held = -1; // the byte that ended the last piece and waits for the next, or -1
};

void put_host_piece(Output& out, Cp932Table& table, HostTextStream& stream,
                    std::span<const unsigned char> piece, Breaks breaks);

// The end of a text in pieces: a byte still held is decoded alone.
void end_host_text(Output& out, Cp932Table& table, HostTextStream& stream, Breaks breaks);

// The host text `bytes` in UTF-8, appended to `to`, for the search index:
// each control byte as a space.
void append_utf8(std::string& to, Cp932Table& table, std::span<const unsigned char> bytes);

// For the search index, when folding `plain` (UTF-8) into its search form
// changes it (half-width kana, full-width letters): the folded text, in an
// element that is not shown, so that a query folded the same way finds it.
void put_search_form(Output& out, const std::string& plain);

// One path segment of a URL: every byte outside A-Z a-z 0-9 - . _ ~ as %HH,
// so that a file name with `%` or `#` in it is found as it is named.
void put_url_segment(Output& out, std::string_view segment);

} // namespace zudezuv::site
