// Fuzzes the note file listings /BI and /BA. The input holds the five files
// of one note file set (n.BAS, n.IDX, n.CMP, n.MSG and ALIAS.BBS, each
// possibly absent) and a slice of control bytes; both listings are checked
// byte for byte against a plain reading of their rules written here with
// printf, and each must come out the same when it is run again.
#include "fuzz_support.h"
#include "kinds/format_table.h"
#include "viewers/note_viewer.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zudezuv;
using fuzz::format;

enum Slice { bas, idx, cmp, msg, alias, controls, slice_count };

const std::vector<std::string> names = {"n.BAS", "n.IDX", "n.CMP", "n.MSG", "ALIAS.BBS"};
const std::string name = "n"; // lower case, so that the alias lookup has to fold it

// The fixed texts of both listings.
const char* const fixed_texts[] = {
    "[ INDEX ]  ()\n",
    "Num__  Date____  Res  Sender__  Title____________________\n",
    "-- END --\n",
    "%0123456789-/: ",
    "Note BASENOTE RESPONSE with Res of Title: Subject: Bytes: Date : am pm Author: Deleted.",
    "(Closed) (Author write only) []",
    "N",
};

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// The next line of CR LF text from `at`: a CR LF pair ends it, a lone LF is
// dropped, a lone CR is kept unless it is the last byte. Gives nothing at
// the end of the bytes; a line keeps its first `keep` bytes.
std::optional<std::string> next_line(std::string_view bytes, std::size_t& at, std::size_t keep) {
  if (at >= bytes.size())
    return std::nullopt;
  std::string line;
  unsigned previous = 0;
  while (at < bytes.size()) {
    unsigned c = byte_at(bytes, at++);
    if (previous == '\r' && c == '\n')
      break;
    if (previous == '\r')
      line += '\r';
    if (c != '\r' && c != '\n')
      line += static_cast<char>(c);
    previous = c;
  }
  return line.substr(0, keep);
}

std::string up_to_nul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string display_name(const std::optional<std::string>& alias_list) {
  const std::string wanted = upper(name);
  if (!alias_list)
    return wanted;
  std::size_t at = 0;
  for (;;) {
    std::string first = next_line(*alias_list, at, 255).value_or("");
    if (first.empty())
      return wanted;
    std::string second = next_line(*alias_list, at, 255).value_or("");
    if (second.empty())
      return wanted;
    if (upper(up_to_nul(second)) == wanted)
      return up_to_nul(first);
  }
}

struct Note {
  std::string title, author_id, author_name, kind;
  int year, month, day, hours, minutes;
  std::uint32_t text_offset;
  unsigned text_length;
  int response_count, next_record, note_number;
  bool deleted, closed, author_write_only;
};

int signed16(std::string_view r, std::size_t at) {
  int v = static_cast<int>(byte_at(r, at) | (byte_at(r, at + 1) << 8));
  return v >= 0x8000 ? v - 0x10000 : v;
}

std::uint32_t unsigned32(std::string_view r, std::size_t at) {
  return byte_at(r, at) | (byte_at(r, at + 1) << 8) | (byte_at(r, at + 2) << 16) |
         (static_cast<std::uint32_t>(byte_at(r, at + 3)) << 24);
}

// A count byte at `at` and the text after it, clamped to `slot` bytes, as %s
// prints it.
std::string counted(std::string_view r, std::size_t at, std::size_t slot) {
  std::size_t n = std::min<std::size_t>(byte_at(r, at), slot);
  return up_to_nul(r.substr(at + 1, n));
}

Note decode(std::string_view r) {
  Note n;
  n.title = counted(r, 0, 40);
  // The time word at 41, the date word at 43, each low byte first.
  unsigned tl = byte_at(r, 41), th = byte_at(r, 42), dl = byte_at(r, 43), dh = byte_at(r, 44);
  n.minutes = static_cast<int>((tl >> 5) + ((th & 0x07) << 3));
  n.hours = static_cast<int>(th >> 3);
  n.day = static_cast<int>(dl & 0x1F);
  n.month = static_cast<int>((dl >> 5) + ((dh & 0x01) << 3));
  n.year = static_cast<int>((dh >> 1) + 1980);
  n.author_id = counted(r, 45, 8);
  n.author_name = counted(r, 54, 16);
  n.text_offset = unsigned32(r, 71);
  n.text_length = unsigned32(r, 75) & 0xFFFF;
  n.kind = counted(r, 79, 3);
  n.response_count = signed16(r, 83);
  n.next_record = signed16(r, 87);
  n.note_number = signed16(r, 95);
  n.deleted = (byte_at(r, 97) & 1) != 0;
  n.closed = (byte_at(r, 98) & 1) != 0;
  n.author_write_only = (byte_at(r, 99) & 1) != 0;
  return n;
}

struct NoteSet {
  std::vector<std::optional<std::string>> files;

  // Record `number` of the note index, when the index holds all of it.
  std::optional<Note> record(int number) const {
    const std::optional<std::string>& index = files[idx];
    if (number < 0 || !index || (static_cast<std::size_t>(number) + 1) * 105 > index->size())
      return std::nullopt;
    return decode(std::string_view(*index).substr(static_cast<std::size_t>(number) * 105, 105));
  }

  std::vector<int> base_records() const {
    std::vector<int> records;
    if (files[bas])
      for (std::size_t at = 0; at + 6 <= files[bas]->size(); at += 6)
        records.push_back(signed16(*files[bas], at));
    return records;
  }

  std::string title() const {
    std::size_t at = 0;
    return files[msg] ? up_to_nul(next_line(*files[msg], at, 255).value_or("")) : "";
  }

  // The bytes the note text file holds of a note's text.
  std::string_view text_of(const Note& note) const {
    const std::optional<std::string>& texts = files[cmp];
    if (!texts || note.text_offset >= texts->size())
      return {};
    return std::string_view(*texts).substr(note.text_offset, note.text_length);
  }
};

std::string expected_index(const NoteSet& set) {
  std::string out =
      format("[ INDEX ]  %s  (%s)\n", set.title().c_str(), display_name(set.files[alias]).c_str());
  out += "Num__  Date____  Res  Sender__  Title____________________\n";
  for (int number : set.base_records()) {
    if (std::optional<Note> n = set.record(number))
      out += format("%c%4d  %02d/%02d/%02d  %3d  %s  %s\n", n->closed ? '%' : ' ',
                    n->note_number + 1, n->year % 100, n->month, n->day, n->response_count,
                    n->author_id.c_str(), n->title.c_str());
  }
  out += "-- END --\n";
  return out;
}

// The full listing, or nothing once it grows past `limit` bytes (a long
// chain of long texts, listed from many entries, is too slow to check).
std::optional<std::string> expected_all(const NoteSet& set, std::size_t limit) {
  const std::string title = set.title();
  const std::string display = display_name(set.files[alias]);
  int shown_number = 0, response_total = 0;
  std::string base_title, status;
  std::string out;
  for (int number : set.base_records()) {
    std::set<int> listed;
    while (number >= 0 && listed.insert(number).second) {
      std::optional<Note> n = set.record(number);
      if (!n)
        break;
      if (n->deleted) {
        out += format("%s:%s  Author %s (%s)\n", n->kind.c_str(), n->title.c_str(),
                      n->author_id.c_str(), n->author_name.c_str());
        out += "Deleted.\n";
      } else {
        std::string label, part;
        if (n->kind == "Bas") {
          shown_number = n->note_number + 1;
          base_title = n->title;
          response_total = n->response_count;
          status = n->closed              ? "         (Closed)"
                   : n->author_write_only ? "         (Author write only)"
                                          : "";
          label = "BASENOTE";
          if (response_total != 0)
            part = format(" with%4dRes", response_total);
        } else if (n->kind == "Res") {
          label = "RESPONSE";
          part = format(":%4d of%4d", n->note_number, response_total);
        } else {
          label = n->kind;
        }
        out += format("Note %d       %s  (%s)\n", shown_number, title.c_str(), display.c_str());
        out += format("[ %s%s ]%s\n", label.c_str(), part.c_str(), status.c_str());
        out += format("Title: %s\n", base_title.c_str());
        if (n->kind != "Bas")
          out += format("Subject: %s\n", n->title.c_str());
        int hour = n->hours < 12 ? n->hours : n->hours - 12;
        out += format("Bytes: %-6d  Date : %d:%02d%-2s  %d/%2d/%02d  Author: %s (%s)\n",
                      static_cast<int>(n->text_length), hour == 0 ? 12 : hour, n->minutes,
                      n->hours < 12 ? "am" : "pm", n->month, n->day, n->year % 100,
                      n->author_id.c_str(), n->author_name.c_str());
        out += "\n";
        std::string_view text = set.text_of(*n);
        std::size_t at = 0;
        while (std::optional<std::string> line = next_line(text, at, std::string::npos))
          out += format("%s\n", line->c_str());
        out += "\n";
      }
      if (out.size() > limit)
        return std::nullopt;
      if (n->next_record <= 0)
        break;
      number = n->next_record;
    }
  }
  return out;
}

std::string list_notes(NoteListing listing) {
  const std::string& dir = fuzz::private_dir();
  return fuzz::listing([&](Output& out) {
    show_note_file(out, make_data_set(DataSetKind::notes, name, dir, dir), listing);
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto slices = fuzz::split_slices(data, size, slice_count);
  NoteSet set;
  for (int i = bas; i < controls; ++i)
    if (slices[i])
      set.files.emplace_back(std::string(*slices[i]));
    else
      set.files.emplace_back();
  // Control byte 0: make the note text file at least that many KiB long by
  // repeating it, so that texts run up to the full 64 KiB.
  if (set.files[cmp])
    set.files[cmp] = fuzz::repeated(*set.files[cmp], fuzz::control(slices[controls], 0) * 1024);
  fuzz::place_files(names, fuzz::views(set.files));

  bool allowed[256] = {};
  for (const auto& file : set.files)
    if (file)
      fuzz::allow(allowed, *file);
  for (const char* text : fixed_texts)
    fuzz::allow(allowed, text);

  const std::string index = list_notes(NoteListing::index);
  fuzz::check_output(index, allowed);
  fuzz::require_same(index, fuzz::as_printed(expected_index(set)), "/BI as its rules say");
  fuzz::require_same(list_notes(NoteListing::index), index, "/BI the same when run again");

  std::optional<std::string> all = expected_all(set, 1 << 20);
  if (!all)
    return 0;
  const std::string listed = list_notes(NoteListing::whole);
  fuzz::check_output(listed, allowed);
  fuzz::require_same(listed, fuzz::as_printed(*all), "/BA as its rules say");
  fuzz::require_same(list_notes(NoteListing::whole), listed, "/BA the same when run again");
  return 0;
}
