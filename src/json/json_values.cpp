#include "json/json_values.h"

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

namespace zudezuv::json {
namespace {

char* digits(char* p, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10)
    p[i] = static_cast<char>('0' + value % 10);
  return p + width;
}

bool is_leap_year(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool date_in_range(const PackedDate& date) {
  static constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.month < 1 || date.month > 12 || date.day < 1)
    return false;
  int days = days_in_month[date.month - 1];
  if (date.month == 2 && is_leap_year(date.year))
    days = 29;
  return date.day <= days;
}

bool time_in_range(const PackedTime& time) {
  return time.hours <= 23 && time.minutes <= 59 && time.seconds <= 59;
}

// "YYYY-MM-DD"
char* iso_date(char* p, const PackedDate& date) {
  p = digits(p, date.year, 4);
  *p++ = '-';
  p = digits(p, date.month, 2);
  *p++ = '-';
  return digits(p, date.day, 2);
}

// "hh:mm:ss"
char* iso_time(char* p, const PackedTime& time) {
  p = digits(p, time.hours, 2);
  *p++ = ':';
  p = digits(p, time.minutes, 2);
  *p++ = ':';
  return digits(p, time.seconds, 2);
}

void string_value(ExportWork& work, std::string_view utf8) {
  work.writer.string(utf8);
}

// `utf8` escaped and written to the output, without quotes.
void put_escaped_piece(ExportWork& work, std::string_view utf8) {
  if (utf8.empty())
    return;
  work.piece.clear();
  char* d = work.piece.reserve(escaped_room(utf8.size()));
  work.piece.commit(escape_into(d, utf8.data(), utf8.size()));
  put(work.out, work.piece.view());
}

// Longer than any counted field of a record.
constexpr std::size_t short_text = 256;

void write_hex(ExportWork& work, std::string_view bytes) {
  work.hex.clear();
  append_hex(work.hex, bytes);
  string_value(work, work.hex);
}

// The code table, opened on first use and kept for the life of the process.
Cp932Table& shared_table() {
  static const std::unique_ptr<Cp932Table> table = [] {
    auto opened = std::make_unique<Cp932Table>();
    open_table(*opened, true);
    return opened;
  }();
  return *table;
}

} // namespace

ExportWork::ExportWork(Output& output) : out(output), table(shared_table()), writer(record) {}

void flush_record(ExportWork& work) {
  put(work.out, work.record.view());
  work.record.clear();
}

void begin_record(ExportWork& work, std::string_view kind) {
  work.writer.reset(work.record);
  work.writer.start_object();
  write_string(work, "record", kind);
}

void end_record(ExportWork& work) {
  work.writer.end_object();
  work.record.append('\n');
  flush_record(work);
}

void suffixed_key(ExportWork& work, std::string_view name, std::string_view suffix) {
  // Keys are the export's own names, far shorter than the buffer.
  const std::size_t n = name.size() + suffix.size();
  std::memcpy(work.key, name.data(), name.size());
  std::memcpy(work.key + name.size(), suffix.data(), suffix.size());
  work.writer.key(std::string_view(work.key, n));
}

void host_text_value(ExportWork& work, std::string_view name, std::string_view text,
                     std::string_view stored) {
  bool exact = true;
  if (text.size() <= short_text) {
    // The fields of a record: decoded straight into the record after the
    // opening quote, and escaped through a copy on the stack only when the
    // text holds a byte to escape, which few do.
    char* quote = work.writer.value_room(escaped_room(host_utf8_room(short_text)) + 2);
    *quote = '"';
    char* begin = quote + 1;
    char* end = decode_host_into(work.table, text, begin, exact);
    const auto n = static_cast<std::size_t>(end - begin);
    if (find_json_escape(begin, n) != n) {
      char utf8[host_utf8_room(short_text)];
      std::memcpy(utf8, begin, n);
      end = escape_into(begin, utf8, n);
    }
    *end++ = '"';
    work.writer.value_end(end);
  } else {
    work.utf8.clear();
    char* d = work.utf8.reserve(host_utf8_room(text.size()));
    work.utf8.commit(decode_host_into(work.table, text, d, exact));
    work.writer.string(work.utf8.view());
  }
  if (!exact || stored.size() != text.size()) {
    suffixed_key(work, name, "_bytes");
    write_hex(work, stored);
  }
}

void write_local_text(ExportWork& work, std::string_view name, std::string_view text) {
  // Once per run, for the data set's paths: nlohmann::json's reading of
  // UTF-8, each bad byte replaced, so that what is written is valid JSON.
  using Json = nlohmann::json;
  const Json value = std::string(text);
  std::string dumped;
  bool clean = true;
  try {
    dumped = value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    dumped = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    clean = false;
  }
  key(work, name);
  if (clean) {
    string_value(work, text);
    return;
  }
  string_value(work, Json::parse(dumped).get<std::string>());
  suffixed_key(work, name, "_bytes");
  write_hex(work, text);
}

namespace {

// {"iso": `iso` (null when empty), then three numbered parts}: the object of
// a date or a time, written at once: only its numbers and the ISO text
// (digits and separators, with nothing to escape) vary.
struct Part {
  std::string_view key; // with its punctuation: `,"year":`
  int value;
};

void write_iso_object(ExportWork& work, std::string_view iso, const Part (&parts)[3]) {
  auto copy = [](char* d, std::string_view bytes) {
    std::memcpy(d, bytes.data(), bytes.size());
    return d + bytes.size();
  };
  // `{"iso":` and the ISO text or null, then each part's key and number.
  constexpr std::size_t room = 32 + 3 * (16 + number_room) + 1;
  char* d = work.writer.value_room(room);
  d = copy(d, "{\"iso\":");
  if (iso.empty()) {
    d = copy(d, "null");
  } else {
    *d++ = '"';
    d = copy(d, iso);
    *d++ = '"';
  }
  for (const Part& part : parts) {
    d = copy(d, part.key);
    d = number_into(d, static_cast<std::int64_t>(part.value));
  }
  *d++ = '}';
  work.writer.value_end(d);
}

} // namespace

void date_value(ExportWork& work, const PackedDate& date) {
  char text[10];
  const std::string_view iso =
      date_in_range(date) ? std::string_view(text, iso_date(text, date)) : std::string_view();
  write_iso_object(
      work, iso, {{",\"year\":", date.year}, {",\"month\":", date.month}, {",\"day\":", date.day}});
}

void time_value(ExportWork& work, const PackedTime& time) {
  char text[8];
  const std::string_view iso =
      time_in_range(time) ? std::string_view(text, iso_time(text, time)) : std::string_view();
  write_iso_object(work, iso,
                   {{",\"hours\":", time.hours},
                    {",\"minutes\":", time.minutes},
                    {",\"seconds\":", time.seconds}});
}

void datetime_value(ExportWork& work, const PackedDate& date, const PackedTime& time) {
  if (!date_in_range(date) || !time_in_range(time)) {
    work.writer.null();
    return;
  }
  char text[19];
  char* p = iso_date(text, date);
  *p++ = 'T';
  p = iso_time(p, time);
  work.writer.string(std::string_view(text, static_cast<std::size_t>(p - text)));
}

void begin_long_text(ExportWork& work, std::string_view name, HostTextStream& stream) {
  stream = HostTextStream{};
  key(work, name);
  // The opening quote; the pieces and the closing quote go out after it,
  // straight to the output.
  work.writer.raw("\"");
  flush_record(work);
}

void write_long_piece(ExportWork& work, HostTextStream& stream,
                      std::span<const unsigned char> piece) {
  work.utf8.clear();
  char* d = work.utf8.reserve(host_utf8_room(piece.size() + 1));
  work.utf8.commit(decode_host_piece_into(work.table, stream, piece, d));
  put_escaped_piece(work, work.utf8.view());
}

void end_long_text(ExportWork& work, HostTextStream& stream) {
  std::string rest; // at most one U+FFFD, held in the string's own room
  end_host_text(work.table, stream, rest);
  put_escaped_piece(work, rest);
  put(work.out, '"');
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
