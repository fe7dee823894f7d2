#include "site/site_paths.h"

namespace zudezuv::site {
namespace {

constexpr std::int64_t per_folder = 1000;

// `prefix` then the decimal `number`. (Not `"x" + std::to_string(n)`, which
// g++ 12's optimiser takes for an overlapping copy, a false alarm that
// stops a Release build with warnings as errors.)
std::string with_number(std::string_view prefix, std::int64_t number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// "-N" for the pages after the first of a run of pages.
std::string part_suffix(std::int64_t page) {
  return page > 1 ? with_number("-", page) : std::string();
}

// At least `width` digits, with leading zeros (the values are not negative).
std::string digits(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

std::string four_digits(int value) {
  return digits(value, 4);
}

std::string two_digits(int value) {
  return digits(value, 2);
}

std::string joined(std::string_view folder, std::string_view rest) {
  std::string path(folder);
  path += '/';
  path += rest;
  return path;
}

bool plain_byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// FNV-1a, 32 bits: spreads IDs over the people's folders the same way on
// every machine.
std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

} // namespace

std::string fanned(std::int64_t number) {
  return std::to_string(number / per_folder) + "/" + std::to_string(number);
}

std::string thread_page(std::string_view board, std::int64_t entry, std::int64_t page) {
  return joined(board, "t/" + fanned(entry) + part_suffix(page) + ".html");
}

std::string thread_index_page(std::string_view board, std::int64_t page) {
  return joined(board, "threads/" + fanned(page) + ".html");
}

std::string unreached_page(std::string_view board, std::int64_t page) {
  return joined(board, "u/" + fanned(page) + ".html");
}

std::string months_page(std::string_view set_folder) {
  return joined(set_folder, "months.html");
}

std::string month_page(std::string_view set_folder, int year, int month, std::int64_t page) {
  const std::string y = four_digits(year);
  return joined(set_folder,
                "m/" + y + "/" + y + "-" + two_digits(month) + part_suffix(page) + ".html");
}

std::string day_page(std::string_view room, const PackedDate& date, int part) {
  const std::string y = four_digits(date.year), m = two_digits(date.month);
  return joined(room, "d/" + y + "/" + m + "/" + y + "-" + m + "-" + two_digits(date.day) +
                          part_suffix(part) + ".html");
}

std::string entries_page(std::string_view library, std::int64_t page) {
  return joined(library, "e/" + fanned(page) + ".html");
}

std::string library_file(std::string_view library, std::int64_t rank, std::string_view safe) {
  return joined(library, "files/" + std::to_string(rank / per_folder) + "/" + std::string(safe));
}

std::string people_page(std::int64_t page) {
  return page > 1 ? "people/index-" + std::to_string(page) + ".html" : "people/index.html";
}

std::string person_page(std::string_view id, std::int64_t page) {
  // "+N" for the later pages: '+' is no byte of a plain name, and an
  // escaped one writes it as %2B, so no ID's first page is another's.
  std::string path = with_number("people/", static_cast<std::int64_t>(fnv1a(id) % per_folder));
  path.append("/").append(site_file_name(id));
  if (page > 1)
    path += with_number("+", page);
  return path + ".html";
}

std::string note_anchor(std::int64_t ordinal) {
  return with_number("n", ordinal);
}

std::string record_anchor(std::int64_t record) {
  return with_number("r", record);
}

std::string entry_anchor(std::int64_t record) {
  return with_number("e", record);
}

std::string line_anchor(std::int64_t record) {
  return with_number("l", record);
}

std::string site_file_name(std::string_view raw) {
  const bool dots = raw == "." || raw == "..";
  bool plain = !raw.empty() && !dots && raw.size() <= 200;
  for (const char ch : raw)
    plain = plain && plain_byte(static_cast<unsigned char>(ch));
  if (plain)
    return std::string(raw);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name;
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (!dots && plain_byte(c)) {
      name += ch;
    } else {
      name += '%';
      name += hex[c >> 4];
      name += hex[c & 0xF];
    }
  }
  return name.empty() ? "%" : name;
}

} // namespace zudezuv::site
