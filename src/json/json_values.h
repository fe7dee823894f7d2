// The pieces every object of the JSON export is made of, written by the
// export's own Writer (json_writer.h) as they are read: no object is built
// per record. Texts of the host's files are decoded to UTF-8 with
// their exact bytes kept beside them wherever the UTF-8 would not give them
// back; dates and times are ISO 8601 text and their numbers; each record is
// one object on one line.
#pragma once

#include "common/packed_datetime.h"
#include "common/partial_record.h"
#include "dataset/data_set.h"
#include "output/output.h"

#include "json/host_text.h"
#include "json/json_writer.h"
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::json {

// Raised whenever keys are added to (or, never, taken from) the export.
inline constexpr int format_version = 4;

// The last date object written, kept to be copied for the next one that is
// the same (a record's two dates, the lines of one day), and the ISO text
// of the last time written (its quoted text, or null, and the bytes after
// it): both for the date and time after them, whose ISO text is theirs.
struct DateMemo {
  PackedDate date{-1, -1, -1};
  std::size_t size = 0;
  char text[64];
};
struct TimeMemo {
  PackedTime time{-1, -1, -1};
  char iso[16];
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
  // The records written, by kind, as they are begun.
  RecordCounts records;
};

// Fills the code table that every export shares whole, so that exports may
// then run in several threads at once: otherwise a row of it is filled the
// first time it is met.
void prepare_shared_table();

// The way the exports of this process convert their texts and make their
// hex from now on (see VectorPath): chosen_path() until this is called. The
// fuzzers take each way that the processor runs in turn.
void use_export_path(VectorPath path);

// Starts the object of one record: `{"record":kind`.
inline void begin_record(ExportWork& work, std::string_view kind) {
  work.records.count(kind);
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

// A text longer than short_text (or whose stored bytes are), written in
// pieces.
void write_long_host_text(ExportWork& work, std::string_view name, std::string_view text,
                          std::string_view stored);

// `name_bytes`: `stored` in lowercase hex.
void write_stored_bytes(ExportWork& work, std::string_view name, std::string_view stored);

// `,"name":`, a member's key after the member before it, at `d` (room for
// member_key_room(name)); returns its end. `name` is one of the export's own
// keys, which hold no byte to escape.
inline char* member_key_into(char* d, std::string_view name) {
  assert(find_json_escape(name.data(), name.size()) == name.size());
  d[0] = ',';
  d[1] = '"';
  std::memcpy(d + 2, name.data(), name.size());
  d += 2 + name.size();
  d[0] = '"';
  d[1] = ':';
  return d + 2;
}

constexpr std::size_t member_key_room(std::string_view name) {
  return name.size() + 4;
}

// The room of a short text's value at most: its escaped UTF-8 quoted, and
// the member of its stored bytes in hex (see stored_bytes_into).
constexpr std::size_t host_text_room(std::string_view name, std::size_t text, std::size_t stored) {
  return host_json_room(text) + 2 + name.size() + 12 + 2 * stored;
}

// `,"name_bytes":"` `stored` in lowercase hex `"` at `d`, the hex made the
// way `path` allows (see hex_into); returns its end.
char* stored_bytes_into(char* d, std::string_view name, std::string_view stored, VectorPath path);

// The value of a short text that is not a few plain bytes (see
// short_host_text_into) at `d`, just after its key, with its `_bytes` after
// it when it needs them (host_text_room bytes in all); returns their end.
char* host_text_into(ExportWork& work, char* d, std::string_view name, std::string_view text,
                     std::string_view stored);

// The value of the short text `text` (at most short_text bytes) at `d`,
// after its key, and its `_bytes` when it needs them (host_text_room): most
// fields of a record, a few plain bytes, written here at once (see
// plain_short_string), the others out of line.
inline char* short_host_text_into(ExportWork& work, char* d, std::string_view name,
                                  std::string_view text, std::string_view stored) {
  if (char* end = plain_short_string(work.table, text, d)) [[likely]]
    return stored.size() == text.size() ? end
                                        : stored_bytes_into(end, name, stored, work.table.path);
  return host_text_into(work, d, name, text, stored);
}

// `name`: `text`, a text of the host's files, in UTF-8. `name_bytes` keeps
// `stored` (the bytes of which `text` is the part up to the first NUL) in
// lowercase hex when they are more than `text`, or when the UTF-8 would not
// give them back through CP932. The key of a short text is written inline,
// where its length is known when compiling.
inline void write_host_text(ExportWork& work, std::string_view name, std::string_view text,
                            std::string_view stored) {
  if (text.size() > short_text || stored.size() > short_text) {
    write_long_host_text(work, name, text, stored);
    return;
  }
  work.writer.member(name, host_text_room(name, text.size(), stored.size()),
                     [&](char* d) { return short_host_text_into(work, d, name, text, stored); });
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

// One record of the export (its "record" member first, then the
// printer's, then its end) written through a cursor over the rest of the
// output's buffer, which stays in the printer's registers while it writes
// the record, where each of the free functions above goes through the
// output for its room: each member asks for its room with one compare, and
// the buffer is written out first when that room is not left. A value
// written through the work's own Writer (a long text in pieces) is written
// inside `through_writer`. Its members are inlined into the printer, so
// that the cursor is a local of the printer's own.
class RecordWriter {
public:
  [[gnu::always_inline]] RecordWriter(ExportWork& work, std::string_view kind) : work_(work) {
    begin_record(work, kind);
    take_up();
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // `}` and the line end, and the output's buffer handed back.
  [[gnu::always_inline]] void end() {
    char* d = room(3);
    *d++ = '}';
    c_.p = d;
    write_line_end(c_);
    hand_back();
  }

  // The member `name` of at most `n` bytes after its key, written at once
  // by `fill(d)`, which returns its end.
  template <typename Fill>
  [[gnu::always_inline]] void member(std::string_view name, std::size_t n, Fill fill) {
    char* d = room(member_key_room(name) + n);
    [[maybe_unused]] const char* limit = d + member_key_room(name) + n;
    d = fill(member_key_into(d, name));
    assert(d <= limit && "a member past the room reserved for it");
    c_.p = d;
  }

  [[gnu::always_inline]] void write_int(std::string_view name, std::int64_t v) {
    member(name, number_room, [v](char* d) { return number_into(d, v); });
  }
  [[gnu::always_inline]] void write_uint(std::string_view name, std::uint64_t v) {
    member(name, number_room, [v](char* d) { return number_into(d, v); });
  }
  [[gnu::always_inline]] void write_bool(std::string_view name, bool v) {
    member(name, 5, [v](char* d) { return bool_into(d, v); });
  }
  [[gnu::always_inline]] void write_null(std::string_view name) { member(name, 4, null_into); }
  [[gnu::always_inline]] void write_date(std::string_view name, const PackedDate& date) {
    member(name, date_room, [&](char* d) { return date_into(work_, d, date); });
  }
  [[gnu::always_inline]] void write_time(std::string_view name, const PackedTime& time) {
    member(name, date_room, [&](char* d) { return time_into(work_, d, time); });
  }
  [[gnu::always_inline]] void write_datetime(std::string_view name, const PackedDate& date,
                                             const PackedTime& time) {
    member(name, datetime_room, [&](char* d) { return datetime_into(work_, d, date, time); });
  }

  // As write_host_text.
  [[gnu::always_inline]] void write_host_text(std::string_view name, std::string_view text,
                                              std::string_view stored) {
    if (text.size() > short_text || stored.size() > short_text) {
      through_writer([&] { write_long_host_text(work_, name, text, stored); });
      return;
    }
    member(name, host_text_room(name, text.size(), stored.size()),
           [&](char* d) { return short_host_text_into(work_, d, name, text, stored); });
  }
  [[gnu::always_inline]] void write_host_text(std::string_view name, std::string_view text) {
    write_host_text(name, text, text);
  }

  // As write_counted.
  template <typename Counted>
  [[gnu::always_inline]] void write_counted(std::string_view name, const Counted& field) {
    write_host_text(name, field.text(), std::string_view(field.bytes, field.stored));
    if (field.count > Counted::slot) [[unlikely]]
      through_writer([&] {
        suffixed_key(work_, name, "_count");
        work_.writer.number(static_cast<std::uint64_t>(field.count));
      });
  }

  // As write_raw_bytes, for a few bytes.
  [[gnu::always_inline]] void write_raw_bytes(std::string_view name, std::string_view bytes) {
    member(name, 2 + 2 * bytes.size(), [&](char* d) {
      *d++ = '"';
      d = hex_into(d, bytes.data(), bytes.size());
      *d++ = '"';
      return d;
    });
  }

  // Calls `write()`, which writes through the work's Writer, with the
  // output's buffer handed back to it meanwhile.
  template <typename Write>
  [[gnu::always_inline]] void through_writer(Write write) {
    hand_back();
    write();
    take_up();
  }

private:
  // The rest of the output's buffer.
  [[gnu::always_inline]] void take_up() {
    const std::size_t n = room_left(work_.out);
    c_ = begin_write(work_.out, n);
    end_ = c_.p + n;
  }
  [[gnu::always_inline]] void hand_back() { end_write(work_.out, c_); }

  // Where `n` bytes may be written, after the buffer is written out when
  // fewer are left.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - c_.p) < n) [[unlikely]] {
      hand_back();
      flush(work_.out);
      take_up();
    }
    return c_.p;
  }

  ExportWork& work_;
  Cursor c_;
  char* end_;
};

} // namespace zudezuv::json
