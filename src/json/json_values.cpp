#include "json/json_values.h"

namespace zudezuv::json {
namespace {

// The JSON text of `value` in `text`: compact, with UTF-8 left as it is.
// Every string set here comes out of iconv as UTF-8, so the replacing
// handler is only a guard: nothing valid is ever replaced.
void dump_into(std::string& text, const Json& value,
               Json::error_handler_t handler = Json::error_handler_t::replace) {
  text = value.dump(-1, ' ', false, handler);
}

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

std::string bytes_key(std::string_view name) {
  std::string key(name);
  key += "_bytes";
  return key;
}

void set_bytes(Json& object, std::string_view name, std::string_view stored, TextWork& work) {
  work.hex.clear();
  append_hex(work.hex, stored);
  object[bytes_key(name)] = work.hex;
}

} // namespace

void open_text_work(TextWork& work) {
  open_decoder(work.host, "CP932");
}

void set_host_text(Json& object, std::string_view name, std::string_view text,
                   std::string_view stored, TextWork& work) {
  const bool clean = decode_text(work.host, text, work.utf8);
  object[std::string(name)] = work.utf8;
  if (!clean || stored.size() != text.size())
    set_bytes(object, name, stored, work);
}

void set_local_text(Json& object, std::string_view name, std::string_view text, TextWork& work) {
  Json value = std::string(text);
  bool clean = true;
  try {
    dump_into(work.line, value, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    // Not UTF-8: the library's own reading of it, each bad byte replaced.
    dump_into(work.line, value);
    value = Json::parse(work.line);
    clean = false;
  }
  object[std::string(name)] = std::move(value);
  if (!clean)
    set_bytes(object, name, text, work);
}

Json date_value(const PackedDate& date) {
  Json value;
  if (date_in_range(date)) {
    char text[10];
    value["iso"] = std::string(text, iso_date(text, date));
  } else {
    value["iso"] = nullptr;
  }
  value["year"] = date.year;
  value["month"] = date.month;
  value["day"] = date.day;
  return value;
}

Json time_value(const PackedTime& time) {
  Json value;
  if (time_in_range(time)) {
    char text[8];
    value["iso"] = std::string(text, iso_time(text, time));
  } else {
    value["iso"] = nullptr;
  }
  value["hours"] = time.hours;
  value["minutes"] = time.minutes;
  value["seconds"] = time.seconds;
  return value;
}

Json datetime_value(const PackedDate& date, const PackedTime& time) {
  if (!date_in_range(date) || !time_in_range(time))
    return nullptr;
  char text[19];
  char* p = iso_date(text, date);
  *p++ = 'T';
  p = iso_time(p, time);
  return std::string(text, p);
}

void write_line(Output& out, const Json& object, TextWork& work) {
  dump_into(work.line, object);
  put(out, work.line);
  put(out, '\n');
}

void write_open(Output& out, const Json& object, TextWork& work) {
  dump_into(work.line, object);
  work.line.pop_back(); // the closing brace
  put(out, work.line);
}

void write_close(Output& out) {
  put(out, "}\n");
}

void write_string_key(Output& out, std::string_view key) {
  put(out, ",\"");
  put(out, key);
  put(out, "\":\"");
}

void write_string_piece(Output& out, std::string_view utf8, TextWork& work) {
  if (utf8.empty())
    return;
  dump_into(work.line, Json(utf8));
  put(out, std::string_view(work.line).substr(1, work.line.size() - 2)); // less the quotes
}

void write_string_end(Output& out) {
  put(out, '"');
}

} // namespace zudezuv::json
