// The pieces every object of the JSON export is made of, written by the
// export's own Writer (json_writer.h) as they are read: no object is built
// per record. Texts of the host's files are decoded to UTF-8 with
// their exact bytes kept beside them wherever the UTF-8 would not give them
// back; dates and times are ISO 8601 text and their numbers; each record is
// one object on one line.
#pragma once

#include "common/output.h"
#include "common/packed_datetime.h"
#include "common/partial_record.h"

#include "json/host_text.h"
#include "json/json_writer.h"
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::json {

// Raised whenever keys are added to (or, never, taken from) the export.
inline constexpr int format_version = 2;

// Each record's object is written into one buffer, reused from record to
// record (so nothing is allocated once it has grown to the largest record),
// and handed to the output layer when the object ends; a text of any length
// is written in pieces straight to the output instead.
// What an export keeps for the whole run: the code table, the writer and
// strings reused from one record to the next.
struct ExportWork {
  explicit ExportWork(Output& output);

  Output& out;
  Cp932Table& table;   // opened once per process, with reversibility
  RecordBuffer record; // what the writer wrote of the record and not yet handed on
  Writer writer;
  RecordBuffer utf8; // a text longer than a field, or a piece of one, decoded
  std::string hex;
  RecordBuffer piece; // one piece of a long text, escaped
  char key[64];       // a key made of a field's name and a suffix
};

// Starts the object of one record: `{"record":kind`.
void begin_record(ExportWork& work, std::string_view kind);

// Ends the object and its line.
void end_record(ExportWork& work);

// The keys and the small values are written inline, where each key's
// length is known when compiling and its copy takes a few moves.
inline void key(ExportWork& work, std::string_view name) {
  work.writer.key(name);
}

// `name` followed by `suffix` as a key ("title" "_bytes").
void suffixed_key(ExportWork& work, std::string_view name, std::string_view suffix);

inline void write_int(ExportWork& work, std::string_view name, std::int64_t value) {
  key(work, name);
  work.writer.number(value);
}

inline void write_uint(ExportWork& work, std::string_view name, std::uint64_t value) {
  key(work, name);
  work.writer.number(value);
}

inline void write_bool(ExportWork& work, std::string_view name, bool value) {
  key(work, name);
  work.writer.boolean(value);
}

inline void write_null(ExportWork& work, std::string_view name) {
  key(work, name);
  work.writer.null();
}

inline void write_string(ExportWork& work, std::string_view name, std::string_view utf8) {
  key(work, name);
  work.writer.string(utf8);
}

// `name`: `text`, a text of the host's files, in UTF-8. `name_bytes` keeps
// `stored` (the bytes of which `text` is the part up to the first NUL) in
// lowercase hex when they are more than `text`, or when the UTF-8 would not
// give them back through CP932. (Each writer of a field below writes its key
// inline and its value, the part after the key, out of line.)
void host_text_value(ExportWork& work, std::string_view name, std::string_view text,
                     std::string_view stored);

inline void write_host_text(ExportWork& work, std::string_view name, std::string_view text,
                            std::string_view stored) {
  key(work, name);
  host_text_value(work, name, text, stored);
}

inline void write_host_text(ExportWork& work, std::string_view name, std::string_view text) {
  write_host_text(work, name, text, text);
}

// A counted field (a CountedText or a CountedSlot) as its slot holds it: the
// text up to its first NUL, its stored bytes beside it when they hold more,
// and `name_count`, the count byte as stored, when it is larger than the
// slot.
template <typename Counted>
void write_counted(ExportWork& work, std::string_view name, const Counted& field) {
  write_host_text(work, name, field.text(), std::string_view(field.bytes, field.stored));
  if (field.count > Counted::slot) {
    suffixed_key(work, name, "_count");
    work.writer.number(static_cast<std::uint64_t>(field.count));
  }
}

// `name`: a command-line word or a path made of one, which are the local
// system's text and so taken as UTF-8. When it is not valid UTF-8, each bad
// byte gives U+FFFD and `name_bytes` keeps its exact bytes.
void write_local_text(ExportWork& work, std::string_view name, std::string_view text);

// {"iso": "YYYY-MM-DD" or null, "year", "month", "day"}: the ISO text only
// when the month and day name a real day.
void date_value(ExportWork& work, const PackedDate& date);

inline void write_date(ExportWork& work, std::string_view name, const PackedDate& date) {
  key(work, name);
  date_value(work, date);
}

// {"iso": "hh:mm:ss" or null, "hours", "minutes", "seconds"}: the ISO text
// only for hours 0 to 23 and minutes and seconds 0 to 59.
void time_value(ExportWork& work, const PackedTime& time);

inline void write_time(ExportWork& work, std::string_view name, const PackedTime& time) {
  key(work, name);
  time_value(work, time);
}

// "YYYY-MM-DDThh:mm:ss" when both are in range, null otherwise.
void datetime_value(ExportWork& work, const PackedDate& date, const PackedTime& time);

inline void write_datetime(ExportWork& work, std::string_view name, const PackedDate& date,
                           const PackedTime& time) {
  key(work, name);
  datetime_value(work, date, time);
}

// A text of the host's files of any length, handed out piece by piece by
// `read(take)` (which calls `take(span)` for each piece in order and stops
// when it returns false), written as one string under `name` without being
// held whole. When it is not exact, `read` is called a second time for its
// bytes in hex under `name_bytes`. Returns the number of bytes read.
template <typename Read>
std::uint64_t write_long_host_text(ExportWork& work, std::string_view name, Read&& read);

// The partial last record of a record file as the closing object
// {"record":"partial","file":file_key,"offset":...,"bytes":hex}.
void write_partial_record(ExportWork& work, std::string_view file_key,
                          const PartialRecord& partial);

// The keys every data set ends with: "format_version" and "tool_version".
void write_versions(ExportWork& work);

// Hands what the writer wrote so far to the output, before bytes are
// written there directly.
void flush_record(ExportWork& work);

// Pieces of a long text; see write_long_host_text.
void begin_long_text(ExportWork& work, std::string_view name, HostTextStream& stream);
void write_long_piece(ExportWork& work, HostTextStream& stream,
                      std::span<const unsigned char> piece);
void end_long_text(ExportWork& work, HostTextStream& stream);

template <typename Read>
std::uint64_t write_long_host_text(ExportWork& work, std::string_view name, Read&& read) {
  HostTextStream stream;
  begin_long_text(work, name, stream);
  std::uint64_t total = 0;
  read([&](std::span<const unsigned char> piece) {
    write_long_piece(work, stream, piece);
    total += piece.size();
    return !failed(work.out);
  });
  end_long_text(work, stream);
  if (!stream.exact && !failed(work.out)) {
    suffixed_key(work, name, "_bytes");
    work.writer.raw("\"");
    flush_record(work);
    std::uint64_t left = total;
    read([&](std::span<const unsigned char> piece) {
      const std::size_t n = piece.size() < left ? piece.size() : static_cast<std::size_t>(left);
      work.hex.clear();
      append_hex(work.hex, std::string_view(reinterpret_cast<const char*>(piece.data()), n));
      put(work.out, work.hex);
      left -= n;
      return left > 0 && !failed(work.out);
    });
    put(work.out, '"');
  }
  return total;
}

} // namespace zudezuv::json
