#include "json/json_values.h"

#include "json/utf8_check.h"
#include <array>
#include <cstring>
#include <memory>

namespace zudezuv::json {
namespace {

using format_detail::digit_pairs;

// The two digits of `value` (0 to 99).
char* two_digits(char* p, int value) {
  std::memcpy(p, digit_pairs + 2 * value, 2);
  return p + 2;
}

// The decimal digits of 0 to 99 and how many there are.
struct SmallNumber {
  char digits[2];
  std::uint8_t length;
};

constexpr auto small_numbers = [] {
  std::array<SmallNumber, 100> numbers{};
  for (int v = 0; v < 100; ++v) {
    if (v < 10)
      numbers[static_cast<std::size_t>(v)] = {{static_cast<char>('0' + v), '0'}, 1};
    else
      numbers[static_cast<std::size_t>(v)] = {
          {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}, 2};
  }
  return numbers;
}();

// `value` (0 to 99) in decimal. Both bytes of the entry are written and its
// length kept, with no branch on whether it has one digit or two, which
// follows no pattern in the seconds of a time.
char* small_number(char* p, int value) {
  const SmallNumber& number = small_numbers[static_cast<std::size_t>(value)];
  std::memcpy(p, number.digits, 2);
  return p + number.length;
}

template <std::size_t N>
char* copy(char* d, const char (&text)[N]) {
  std::memcpy(d, text, N - 1);
  return d + N - 1;
}

// "YYYY-MM-DD" (the year 1980 to 2107)
char* iso_date(char* p, const PackedDate& date) {
  p = two_digits(p, date.year / 100);
  p = two_digits(p, date.year % 100);
  *p++ = '-';
  p = two_digits(p, date.month);
  *p++ = '-';
  return two_digits(p, date.day);
}

// "hh:mm:ss"
char* iso_time(char* p, const PackedTime& time) {
  p = two_digits(p, time.hours);
  *p++ = ':';
  p = two_digits(p, time.minutes);
  *p++ = ':';
  return two_digits(p, time.seconds);
}

void string_value(ExportWork& work, std::string_view utf8) {
  work.writer.string(utf8);
}

// The pieces a long text held whole is decoded in.
constexpr std::size_t long_piece = 16 * 1024;

void write_hex(ExportWork& work, std::string_view bytes) {
  work.writer.raw("\"");
  work.writer.hex_content(bytes);
  work.writer.raw("\"");
}

// The code table, opened on first use and kept for the life of the process.
Cp932Table& shared_table() {
  static const std::unique_ptr<Cp932Table> table = [] {
    auto opened = std::make_unique<Cp932Table>();
    open_export_table(*opened);
    return opened;
  }();
  return *table;
}

} // namespace

void prepare_shared_table() {
  fill_rows(shared_table());
}

void use_export_path(VectorPath path) {
  shared_table().path = path;
}

ExportWork::ExportWork(Output& output)
    : out(output), table(shared_table()), writer(output, table.path) {}

void suffixed_key(ExportWork& work, std::string_view name, std::string_view suffix) {
  // Keys are the export's own names, far shorter than the buffer.
  const std::size_t n = name.size() + suffix.size();
  std::memcpy(work.key, name.data(), name.size());
  std::memcpy(work.key + name.size(), suffix.data(), suffix.size());
  work.writer.key(std::string_view(work.key, n));
}

char* stored_bytes_into(char* d, std::string_view name, std::string_view stored, VectorPath path) {
  d = member_key_into(d, name) - 2; // before its `":`
  std::memcpy(d, "_bytes\":\"", 9);
  d = hex_into(d + 9, stored.data(), stored.size(), path);
  *d++ = '"';
  return d;
}

char* host_text_into(ExportWork& work, char* d, std::string_view name, std::string_view text,
                     std::string_view stored) {
  // Decoded and escaped in one pass, straight into the output after the
  // key and the opening quote.
  bool exact = true;
  *d = '"';
  d = escape_host_into(work.table, text, d + 1, exact);
  *d++ = '"';
  if (!exact || stored.size() != text.size())
    d = stored_bytes_into(d, name, stored, work.table.path);
  return d;
}

void write_long_host_text(ExportWork& work, std::string_view name, std::string_view text,
                          std::string_view stored) {
  // A note's text: written in pieces, as a description is.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  HostTextStream stream;
  begin_long_text(work, name, stream);
  for (std::size_t at = 0; at < text.size(); at += long_piece) {
    const std::size_t n = text.size() - at < long_piece ? text.size() - at : long_piece;
    write_long_piece(work, stream, {bytes + at, n});
  }
  end_long_text(work, stream);
  if (!stream.exact || stored.size() != text.size())
    write_stored_bytes(work, name, stored);
}

void write_stored_bytes(ExportWork& work, std::string_view name, std::string_view stored) {
  suffixed_key(work, name, "_bytes");
  write_hex(work, stored);
}

void write_local_text(ExportWork& work, std::string_view name, std::string_view text) {
  // Once per run, for the data set's paths.
  key(work, name);
  if (is_valid_utf8(text)) {
    string_value(work, text);
    return;
  }
  string_value(work, replace_invalid_utf8(text));
  suffixed_key(work, name, "_bytes");
  write_hex(work, text);
}

namespace {

// A piece of fixed text of at most sixteen bytes, padded to sixteen, so
// that put16 copies it in one store.
struct Text16 {
  char bytes[16];
  std::size_t size;
};

template <std::size_t N>
consteval Text16 text16(const char (&text)[N]) {
  static_assert(N - 1 <= 16);
  Text16 piece{};
  for (std::size_t i = 0; i + 1 < N; ++i)
    piece.bytes[i] = text[i];
  piece.size = N - 1;
  return piece;
}

// Copies `piece` at `d`, into a memo's text, which has room for the bytes
// it writes past it; returns the end of its text.
char* put16(char* d, const Text16& piece) {
  std::memcpy(d, piece.bytes, sizeof piece.bytes);
  return d + piece.size;
}

constexpr Text16 iso_null = text16("{\"iso\":null");
constexpr Text16 iso_quote = text16("{\"iso\":\"");
constexpr Text16 year_key = text16(",\"year\":");
constexpr Text16 month_key = text16(",\"month\":");
constexpr Text16 day_key = text16(",\"day\":");
constexpr Text16 hours_key = text16(",\"hours\":");
constexpr Text16 minutes_key = text16(",\"minutes\":");
constexpr Text16 seconds_key = text16(",\"seconds\":");

// `{"iso":` and the ISO text that `iso(d)` writes, quoted, or null when the
// value is not `in_range`: how a date's and a time's objects begin.
template <typename Iso>
char* iso_head(char* d, bool in_range, Iso iso) {
  if (!in_range)
    return put16(d, iso_null);
  d = put16(d, iso_quote);
  d = iso(d);
  *d++ = '"';
  return d;
}

// Where a memo's ISO text lies: after `{"iso":`, quoted (or null).
constexpr std::size_t iso_at = 7;

// The date's object made in `memo`; its longest (52 bytes) and the sixteen
// bytes of its last put16 fit the memo's text.
[[gnu::noinline]] void remember_date(DateMemo& memo, const PackedDate& date) {
  char* p = iso_head(memo.text, is_calendar_date(date), [&](char* q) { return iso_date(q, date); });
  p = put16(p, year_key);
  p = two_digits(p, date.year / 100); // 1980 to 2107
  p = two_digits(p, date.year % 100);
  p = put16(p, month_key);
  p = small_number(p, date.month);
  p = put16(p, day_key);
  p = small_number(p, date.day);
  *p++ = '}';
  memo.date = date;
  memo.size = static_cast<std::size_t>(p - memo.text);
}

// A time's object at `d`, where 64 bytes may be written (its longest is 55
// bytes, and its last put16 writes sixteen); returns its end.
char* time_object_into(char* d, const PackedTime& time) {
  d = iso_head(d, is_clock_time(time), [&](char* q) { return iso_time(q, time); });
  d = put16(d, hours_key);
  d = small_number(d, time.hours);
  d = put16(d, minutes_key);
  d = small_number(d, time.minutes);
  d = put16(d, seconds_key);
  d = small_number(d, time.seconds);
  *d++ = '}';
  return d;
}

// Keeps the ISO text of the time's object at `object` in `memo`.
void remember_time(TimeMemo& memo, const PackedTime& time, const char* object) {
  memo.time = time;
  std::memcpy(memo.iso, object + iso_at, sizeof memo.iso);
}

// The memo of `date`, made anew when it is not the last date written.
const DateMemo& remembered_date(ExportWork& work, const PackedDate& date) {
  DateMemo& memo = work.last_date;
  if (date.year != memo.date.year || date.month != memo.date.month || date.day != memo.date.day)
    remember_date(memo, date);
  return memo;
}

// The memo of `time`, made anew when it is not the last time written.
const TimeMemo& remembered_time(ExportWork& work, const PackedTime& time) {
  TimeMemo& memo = work.last_time;
  if (time.hours != memo.time.hours || time.minutes != memo.time.minutes ||
      time.seconds != memo.time.seconds) [[unlikely]] {
    char object[64];
    time_object_into(object, time);
    remember_time(memo, time, object);
  }
  return memo;
}

} // namespace

char* date_into(ExportWork& work, char* d, const PackedDate& date) {
  const DateMemo& memo = remembered_date(work, date);
  std::memcpy(d, memo.text, sizeof memo.text);
  return d + memo.size;
}

char* time_into(ExportWork& work, char* d, const PackedTime& time) {
  // Times seldom repeat (a room's lines are seconds apart): each object is
  // made where it goes, its ISO text kept for the date and time after it.
  char* end = time_object_into(d, time);
  remember_time(work.last_time, time, d);
  return end;
}

char* datetime_into(ExportWork& work, char* d, const PackedDate& date, const PackedTime& time) {
  // The ISO texts of the date's and the time's objects, which a record
  // writes just before (and so are the ones remembered).
  const DateMemo& day = remembered_date(work, date);
  const TimeMemo& clock = remembered_time(work, time);
  if (day.text[iso_at] != '"' || clock.iso[0] != '"')
    return copy(d, "null");
  std::memcpy(d, day.text + iso_at, 11); // "YYYY-MM-DD
  d[11] = 'T';
  std::memcpy(d + 12, clock.iso + 1, 9); // hh:mm:ss"
  return d + 21;
}

void begin_long_text(ExportWork& work, std::string_view name, HostTextStream& stream) {
  stream = HostTextStream{};
  key(work, name);
  work.writer.raw("\""); // the pieces and the closing quote follow it
}

namespace {

// How many bytes of a long text (and a lead byte held from before them)
// the room left in the output's buffer takes escaped, each as six bytes at
// most (see host_json_room).
std::size_t long_step_fits(const Output& out) {
  const std::size_t room = room_left(out);
  return room < host_json_room(2) ? 0 : (room - host_json_room(1)) / 6;
}

// A step of a long text shorter than this, while more is left, is not begun
// at the end of a buffer: the buffer is written out first.
constexpr std::size_t min_long_step = 256;

} // namespace

void write_long_piece(ExportWork& work, HostTextStream& stream,
                      std::span<const unsigned char> piece) {
  // Escaped straight into the output's buffer, as much at a time as its
  // room left takes: the last bytes of each step are converted from a copy
  // (see cp932_blocks.h), so the steps are made as few as the buffer allows.
  while (!piece.empty()) {
    std::size_t fits = long_step_fits(work.out);
    if (fits < min_long_step && fits < piece.size()) {
      flush(work.out);
      fits = long_step_fits(work.out);
    }
    const std::size_t n = piece.size() < fits ? piece.size() : fits;
    work.writer.value(host_json_room(n + 1), [&](char* d) {
      return escape_host_piece_into(work.table, stream, piece.first(n), d);
    });
    piece = piece.subspan(n);
  }
}

void end_long_text(ExportWork& work, HostTextStream& stream) {
  work.writer.value(host_json_room(1) + 1, [&](char* d) {
    d = end_host_text_into(work.table, stream, d);
    *d++ = '"';
    return d;
  });
}

void write_raw_bytes(ExportWork& work, std::string_view name, std::string_view bytes) {
  key(work, name);
  write_hex(work, bytes);
}

void write_partial_record(ExportWork& work, std::string_view file_key,
                          const PartialRecord& partial) {
  begin_record(work, "partial");
  write_string(work, "file", file_key);
  write_uint(work, "offset", partial.offset);
  key(work, "bytes");
  write_hex(work, std::string_view(reinterpret_cast<const char*>(partial.bytes.data()),
                                   partial.bytes.size()));
  end_record(work);
}

void write_versions(ExportWork& work) {
  write_int(work, "format_version", format_version);
  write_string(work, "tool_version", ZUDEZUV_VERSION);
}

} // namespace zudezuv::json
