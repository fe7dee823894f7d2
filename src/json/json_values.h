// The pieces every object of the JSON export is made of: texts decoded to
// UTF-8 with their exact bytes kept where the decoding is not exact, dates
// and times as ISO 8601 text and as their numbers, and the writing of one
// object as one line. JSON is written by nlohmann::json alone; nothing here
// escapes a string by hand.
#pragma once

#include "common/counted_field.h"
#include "common/output.h"
#include "common/packed_datetime.h"
#include "common/text_decoding.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zudezuv::json {

// Keys keep the order they are set in, the order of the record's fields.
using Json = nlohmann::ordered_json;

// What an export keeps for the whole run: the converter from code page 932,
// opened once, and strings reused from one record to the next.
struct TextWork {
  Decoder host; // every text of the host's files
  std::string utf8;
  std::string hex;
  std::string line;
};

// Opens the converter; throws std::system_error when the C library has none.
void open_text_work(TextWork& work);

// Sets `object[name]` to `text`, a text of the host's files, in UTF-8. When
// the text does not decode cleanly, or when `stored` (the bytes the record
// holds, of which `text` is the part up to the first NUL) is more than
// `text`, `object[name + "_bytes"]` keeps `stored` in lowercase hex, so that
// no byte is lost.
void set_host_text(Json& object, std::string_view name, std::string_view text,
                   std::string_view stored, TextWork& work);

inline void set_host_text(Json& object, std::string_view name, std::string_view text,
                          TextWork& work) {
  set_host_text(object, name, text, text, work);
}

// A counted field (a CountedText or a CountedSlot) as the listings print
// it (up to its first NUL), with its stored bytes kept beside it when they
// hold more.
template <typename Counted>
void set_counted(Json& object, std::string_view name, const Counted& field, TextWork& work) {
  set_host_text(object, name, field.text(), std::string_view(field.bytes, field.stored), work);
}

// Sets `object[name]` to a command-line word or a path made of one, which
// are the local system's text and so taken as UTF-8. When it is not valid
// UTF-8 as JSON has it, each bad byte gives U+FFFD and `name + "_bytes"`
// keeps its exact bytes.
void set_local_text(Json& object, std::string_view name, std::string_view text, TextWork& work);

// {"iso": "YYYY-MM-DD" or null, "year", "month", "day"}: the ISO text only
// when the month and day name a real day.
Json date_value(const PackedDate& date);

// {"iso": "hh:mm:ss" or null, "hours", "minutes", "seconds"}: the ISO text
// only for hours 0 to 23 and minutes and seconds 0 to 59.
Json time_value(const PackedTime& time);

// "YYYY-MM-DDThh:mm:ss" when both are in range, null otherwise.
Json datetime_value(const PackedDate& date, const PackedTime& time);

// Writes `object` as one line: its JSON text and an LF.
void write_line(Output& out, const Json& object, TextWork& work);

// Writes `object` without its closing brace, so that fields written in
// pieces can follow; write_close ends it and the line. `object` must hold at
// least one field.
void write_open(Output& out, const Json& object, TextWork& work);
void write_close(Output& out);

// Writes `,"key":"`: the start of a string field written in pieces. `key` is
// one of the export's own ASCII key names.
void write_string_key(Output& out, std::string_view key);

// Writes the UTF-8 text `utf8` escaped as the inside of a JSON string (the
// library's escaping, without its quotes). Pieces written one after another
// make one string, as long as each ends on a whole character.
void write_string_piece(Output& out, std::string_view utf8, TextWork& work);

// Ends a string field written in pieces.
void write_string_end(Output& out);

} // namespace zudezuv::json
