// Fuzzes the talk room listings /TA and /TI. The input holds the line file
// R1.IDX and the user file R1.USR (each possibly absent) and a slice of
// control bytes that can make either file larger than one read buffer by
// repeating it. /TA is checked byte for byte against a plain reading of its
// rules written here with printf, /TI must be /TA less the prefix of each
// spoken line (worked out from the line's record bytes), and each must come
// out the same when run again.
#include "fuzz_support.h"
#include "kinds/format_table.h"
#include "viewers/talk_viewer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zudezuv;
using fuzz::format;

enum Slice { line_file, user_file, controls, slice_count };

const std::vector<std::string> names = {"R1.IDX", "R1.USR"};
const std::string room = "1";

// "-- この部屋にはつぎの人たちがいます --\n" in Shift-JIS.
const char* const users_heading = "-- \x82\xb1\x82\xcc\x95\x94\x89\xae\x82\xc9\x82\xcd\x82\xc2"
                                  "\x82\xac\x82\xcc\x90\x6c\x82\xbd\x82\xbf\x82\xaa\x82\xa2\x82"
                                  "\xdc\x82\xb7 --\n";

const char* const fixed_texts[] = {
    "Room [] : ; Title \"\" (lines.)\n",
    users_heading,
    "Users.\n",
    "0123456789/: SKL",
    "1", // the room
};

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// The count byte at `at` and the text after it, clamped to `slot` bytes, as
// %s prints it.
std::string counted(std::string_view r, std::size_t at, std::size_t slot) {
  std::string_view text = r.substr(at + 1, std::min<std::size_t>(byte_at(r, at), slot));
  return std::string(text.substr(0, text.find('\0')));
}

// The line prefix of /TA, "%04d/%02d/%02d %02d:%02d:%02d %-8s ", from the
// time word at 9 and the date word at 11 of line record `r`.
std::string line_prefix(std::string_view r) {
  unsigned tl = byte_at(r, 9), th = byte_at(r, 10), dl = byte_at(r, 11), dh = byte_at(r, 12);
  return format("%04u/%02u/%02u %02u:%02u:%02u %-8s ", (dh >> 1) + 1980,
                (dl >> 5) + ((dh & 1) << 3), dl & 0x1F, th >> 3, (tl >> 5) + ((th & 7) << 3),
                (tl & 0x1F) * 2, counted(r, 0, 8).c_str());
}

std::vector<std::string_view> records(const std::optional<std::string>& file, std::size_t size) {
  std::vector<std::string_view> all;
  if (file)
    for (std::size_t at = 0; at + size <= file->size(); at += size)
      all.push_back(std::string_view(*file).substr(at, size));
  return all;
}

// /TA, and /TI built alongside it from the same lines without their prefixes.
struct Expected {
  std::string with_prefixes, text_only;

  void add(const std::string& text) {
    with_prefixes += text;
    text_only += text;
  }
};

Expected expected_room(const std::optional<std::string>& lines,
                       const std::optional<std::string>& users) {
  Expected out;
  std::vector<std::string_view> line_records = records(lines, 94);
  if (line_records.empty())
    return out;
  std::vector<std::string_view> user_records = records(users, 31);
  if (!user_records.empty()) {
    out.add(format("Room [%s] : %-6s ; Title \"%s\" (%lld lines.)\n", room.c_str(),
                   counted(user_records[0], 0, 7).c_str(), counted(line_records[0], 13, 80).c_str(),
                   static_cast<long long>(lines->size() / 94) - 1));
    out.add(users_heading);
    for (std::size_t i = 1; i < user_records.size(); ++i) {
      std::string_view u = user_records[i];
      unsigned flags = byte_at(u, 30);
      out.add(format("%-8s    [%s]%s  %c%c%c", counted(u, 0, 12).c_str(),
                     counted(u, 13, 16).c_str(),
                     std::string(16 - std::min(byte_at(u, 13), 16u), ' ').c_str(),
                     flags & 1 ? 'S' : ' ', flags & 4 ? 'L' : ' ', flags & 2 ? 'K' : ' '));
      out.add((i - 1) % 2 != 0 ? "\n" : "    ");
    }
    out.add(format("%5zu Users.\n", user_records.size() - 1));
  }
  out.add("\n");
  for (std::size_t i = 1; i < line_records.size(); ++i) {
    out.with_prefixes += line_prefix(line_records[i]);
    out.add(format("%s\n", counted(line_records[i], 13, 80).c_str()));
  }
  return out;
}

std::string list_room(talk::TalkForm form) {
  return fuzz::listing([&](Output& out) {
    show_talk_room(out, make_data_set(DataSetKind::talk, room, fuzz::private_dir()), form);
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto slices = fuzz::split_slices(data, size, slice_count);
  std::vector<std::optional<std::string>> files(controls);
  // Control bytes 0 and 1: make the line file and the user file at least
  // that many half-KiB long by repeating them, so that records cross the
  // readers' 64 KiB buffers.
  for (int i = line_file; i < controls; ++i)
    if (slices[i])
      files[i] = fuzz::repeated(*slices[i], fuzz::control(slices[controls], i) * 512);
  fuzz::place_files(names, fuzz::views(files));

  bool allowed[256] = {};
  for (const auto& file : files)
    if (file)
      fuzz::allow(allowed, *file);
  for (const char* text : fixed_texts)
    fuzz::allow(allowed, text);

  const Expected expected = expected_room(files[line_file], files[user_file]);
  const std::string with_prefixes = list_room(talk::TalkForm::full);
  fuzz::check_output(with_prefixes, allowed);
  fuzz::require_same(with_prefixes, fuzz::as_printed(expected.with_prefixes),
                     "/TA as its rules say");
  fuzz::require_same(list_room(talk::TalkForm::full), with_prefixes, "/TA the same when run again");

  const std::string text_only = list_room(talk::TalkForm::text_only);
  fuzz::check_output(text_only, allowed);
  fuzz::require_same(text_only, fuzz::as_printed(expected.text_only), "/TI is /TA less prefixes");
  fuzz::require_same(list_room(talk::TalkForm::text_only), text_only,
                     "/TI the same when run again");
  return 0;
}
