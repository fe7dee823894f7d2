// The pieces every object of the JSON export is made of, written by the
// export's own Writer (json_writer.h) as they are read: no object is built
// per record. Texts of the host's files are decoded to UTF-8 with
// their exact bytes kept beside them wherever the UTF-8 would not give them
// back; dates and times are ISO 8601 text and their numbers; each record is
// one object on one line.
#pragma once

#include "common/packed_datetime.h"
#include "common/partial_record.h"
#include "output/output.h"

#include "json/host_text.h"
#include "json/json_writer.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::json {

// Raised whenever keys are added to (or, never, taken from) the export.
inline constexpr int format_version = 4;

// The last date object and the last time object written, each kept to be
// copied for the next one that is the same (a record's two dates, the lines
// of one day) and for the date and time after them, whose ISO text is theirs.
struct DateMemo {
  PackedDate date{-1, -1, -1};
  std::size_t size = 0;
  char text[64];
};
struct TimeMemo {
  PackedTime time{-1, -1, -1};
  std::size_t size = 0;
  char text[64];
};

// What an export keeps for the whole run: the code table, the writer, which
// writes each record straight into the output's buffer, room for a key
// made when writing, and the last date and time.
struct ExportWork {
  explicit ExportWork(Output& output);

  Output& out;
  Cp932Table& table; // opened once per process, with reversibility
  Writer writer;
  char key[64]; // a key made of a field's name and a suffix
  DateMemo last_date;
  TimeMemo last_time;
  // The files of the data set last written whose read had failed by then:
  // their status said so, so no closing record repeats it.
  std::array<const FileFacts*, 8> read_errors_in_data_set{};
};

// Fills the code table that every export shares whole, so that exports may
// then run in several threads at once: otherwise a row of it is filled the
// first time it is met.
void prepare_shared_table();

// Starts the object of one record: `{"record":kind`.
inline void begin_record(ExportWork& work, std::string_view kind) {
  work.writer.begin_record(kind);
}

// Ends the object and its line.
inline void end_record(ExportWork& work) {
  work.writer.end_record();
}

// The keys and the small values are written inline, each key with its
// value in one room: each key's length is known when compiling and its copy
// takes a few moves.
inline void key(ExportWork& work, std::string_view name) {
  work.writer.key(name);
}

// `name` followed by `suffix` as a key ("title" "_bytes").
void suffixed_key(ExportWork& work, std::string_view name, std::string_view suffix);

inline void write_int(ExportWork& work, std::string_view name, std::int64_t value) {
  work.writer.member(name, number_room, [value](char* d) { return number_into(d, value); });
}

inline void write_uint(ExportWork& work, std::string_view name, std::uint64_t value) {
  work.writer.member(name, number_room, [value](char* d) { return number_into(d, value); });
}

inline void write_bool(ExportWork& work, std::string_view name, bool value) {
  work.writer.member(name, 5, [value](char* d) { return bool_into(d, value); });
}

inline void write_null(ExportWork& work, std::string_view name) {
  work.writer.member(name, 4, null_into);
}

inline void write_string(ExportWork& work, std::string_view name, std::string_view utf8) {
  key(work, name);
  work.writer.string(utf8);
}

// Longer than any counted field of a record.
inline constexpr std::size_t short_text = 256;

// The value of a short text at `c`, just after its key, where the room of
// its escaped form and quotes was asked for; then its `_bytes` when it
// needs them.
void host_text_after_key(ExportWork& work, Cursor c, std::string_view name, std::string_view text,
                         std::string_view stored);

// A text longer than short_text, written in pieces.
void write_long_host_text(ExportWork& work, std::string_view name, std::string_view text,
                          std::string_view stored);

// `name_bytes`: `stored` in lowercase hex.
void write_stored_bytes(ExportWork& work, std::string_view name, std::string_view stored);

// `name`: `text`, a text of the host's files, in UTF-8. `name_bytes` keeps
// `stored` (the bytes of which `text` is the part up to the first NUL) in
// lowercase hex when they are more than `text`, or when the UTF-8 would not
// give them back through CP932. The key of a short text is written inline,
// where its length is known when compiling, and its value out of line but
// for most fields of a record, a few plain bytes, written here at once (see
// plain_short_string).
inline void write_host_text(ExportWork& work, std::string_view name, std::string_view text,
                            std::string_view stored) {
  if (text.size() > short_text) {
    write_long_host_text(work, name, text, stored);
    return;
  }
  Cursor c = work.writer.key_room(name, host_json_room(text.size()) + 2);
  if (char* end = plain_short_string(work.table, text, c.p)) [[likely]] {
    c.p = end;
    work.writer.value_end(c);
    if (stored.size() != text.size())
      write_stored_bytes(work, name, stored);
    return;
  }
  host_text_after_key(work, c, name, text, stored);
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

// The room of a date's or a time's object, and of a date and time.
inline constexpr std::size_t date_room = 64;
inline constexpr std::size_t datetime_room = 21;

// {"iso": "YYYY-MM-DD" or null, "year", "month", "day"} at `d` (date_room
// bytes): the ISO text only when the month and day name a real day. Returns
// its end.
char* date_into(ExportWork& work, char* d, const PackedDate& date);

inline void write_date(ExportWork& work, std::string_view name, const PackedDate& date) {
  work.writer.member(name, date_room, [&](char* d) { return date_into(work, d, date); });
}

// {"iso": "hh:mm:ss" or null, "hours", "minutes", "seconds"} (date_room
// bytes): the ISO text only for hours 0 to 23 and minutes and seconds 0 to
// 59.
char* time_into(ExportWork& work, char* d, const PackedTime& time);

inline void write_time(ExportWork& work, std::string_view name, const PackedTime& time) {
  work.writer.member(name, date_room, [&](char* d) { return time_into(work, d, time); });
}

// "YYYY-MM-DDThh:mm:ss" when both are in range, null otherwise
// (datetime_room bytes).
char* datetime_into(ExportWork& work, char* d, const PackedDate& date, const PackedTime& time);

inline void write_datetime(ExportWork& work, std::string_view name, const PackedDate& date,
                           const PackedTime& time) {
  work.writer.member(name, datetime_room,
                     [&](char* d) { return datetime_into(work, d, date, time); });
}

// A text of the host's files of any length, handed out piece by piece by
// `read(take)` (which calls `take(span)` for each piece in order and stops
// when it returns false), written as one string under `name` without being
// held whole. When it is not exact, `read` is called a second time for its
// bytes in hex under `name_bytes`. Returns the number of bytes read.
template <typename Read>
std::uint64_t write_long_host_text(ExportWork& work, std::string_view name, Read&& read);

// `name`: `bytes` that no field of the record interprets, in lowercase hex.
void write_raw_bytes(ExportWork& work, std::string_view name, std::string_view bytes);

// The partial last record of a record file as the closing object
// {"record":"partial","file":file_key,"offset":...,"bytes":hex}.
void write_partial_record(ExportWork& work, std::string_view file_key,
                          const PartialRecord& partial);

// The keys every data set ends with: "format_version" and "tool_version".
void write_versions(ExportWork& work);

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
    std::uint64_t left = total;
    read([&](std::span<const unsigned char> piece) {
      const std::size_t n = piece.size() < left ? piece.size() : static_cast<std::size_t>(left);
      work.writer.hex_content(std::string_view(reinterpret_cast<const char*>(piece.data()), n));
      left -= n;
      return left > 0 && !failed(work.out);
    });
    work.writer.raw("\"");
  }
  return total;
}

} // namespace zudezuv::json
