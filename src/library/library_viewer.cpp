#include "library/library_viewer.h"

#include "common/byte_scan.h"
#include "common/format.h"
#include "library/library_walk.h"

#include <cstring>
#include <span>
#include <string_view>

namespace zudezuv {
namespace {

constexpr std::string_view dir_heading =
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    "----- ------------------------ - -------- -------- ------- ----- --------------\n";

// Without its "\n", which put_line_end writes.
constexpr std::string_view browse_rule = "----------------------------------------";

// "%02d/%02d/%02d": every field of a packed date but the year is below 100,
// and the year is printed as its last two digits, so this is always 8 bytes.
constexpr std::size_t date_room = 8;

inline void write_date(Cursor& c, PackedDate date) {
  write_pair(c, static_cast<unsigned>(two_digit_year(date)));
  write_bytes(c, "/");
  write_pair(c, static_cast<unsigned>(date.month));
  write_bytes(c, "/");
  write_pair(c, static_cast<unsigned>(date.day));
}

// "%02d:%02d:%02d": every field of a packed time is below 64.
constexpr std::size_t time_room = 8;

inline void write_time(Cursor& c, PackedTime time) {
  write_pair(c, static_cast<unsigned>(time.hours));
  write_bytes(c, ":");
  write_pair(c, static_cast<unsigned>(time.minutes));
  write_bytes(c, ":");
  write_pair(c, static_cast<unsigned>(time.seconds));
}

// One row of the table and its description line, both written into room
// reserved at once.
constexpr std::size_t dir_row_room = 3 * number_room + field_room<library_entry::filename.slot> +
                                     2 + field_room<library_entry::author_id.slot> + date_room +
                                     field_room<library_entry::kind.slot> + 16;
constexpr std::size_t desc_line_room = 12 + field_room<library_entry::desc.slot> + 2;

void print_dir_entry(Output& out, const LibraryEntry& entry) {
  Cursor c = begin_write(out, dir_row_room + desc_line_room);
  // "%5d %-24s %c %-8s %02d/%02d/%02d "
  write_int(c, entry.number, 5);
  write_bytes(c, " ");
  write_field(c, entry.filename, 24, Pad::left);
  write_bytes(c, " ");
  write_char(c, entry.type);
  write_bytes(c, " ");
  write_field(c, entry.author_id, 8, Pad::left);
  write_bytes(c, " ");
  write_date(c, entry.date);
  write_bytes(c, " ");
  // "%7u "
  write_uint(c, entry.file_size, 7);
  write_bytes(c, " ");
  // "%5d %s\n"
  write_int(c, entry.access, 5);
  write_bytes(c, " ");
  write_field(c, entry.kind);
  write_line_end(c);
  // "      Desc: %s\n"
  write_bytes(c, "      Desc: ");
  write_field(c, entry.desc);
  write_line_end(c);
  end_write(out, c);
}

// Writes a description as it comes, piece by piece: each CR LF pair becomes
// one "\n" (which the output stream writes as CR LF); every other byte goes
// out as it is, so a lone LF also leaves as CR LF, a lone CR as a bare CR and
// a NUL as a NUL. A CR at the end of a piece is held until the next byte is
// known, so a pair split between two pieces is still one line end.
//
// To a CR LF output that comes to every byte going out as it is but a lone
// LF, which leaves as CR LF (a CR LF pair already is the line end the output
// writes), so the pieces go out in runs between lone LFs, and a CR at the end
// of a piece is written at once; only whether the next piece's first LF
// pairs with it is kept.
struct DescriptionWriter {
  Output& out;
  bool held_cr = false;  // LF output: a CR not yet written
  bool after_cr = false; // CR LF output: the last byte written was a CR
};

void write_description_runs(DescriptionWriter& writer, std::span<const unsigned char> piece) {
  const char* const p = reinterpret_cast<const char*>(piece.data());
  const std::size_t n = piece.size();
  for (std::size_t at = 0; at < n;) {
    const bool after_cr = at == 0 ? writer.after_cr : false; // else after a lone LF
    const std::size_t lone = at + find_lone_lf(p + at, n - at, after_cr);
    put_verbatim(writer.out, p + at, lone - at);
    if (lone == n)
      break;
    put_line_end(writer.out); // the lone LF, as CR LF
    at = lone + 1;
  }
  writer.after_cr = p[n - 1] == '\r';
}

void write_description_piece(DescriptionWriter& writer, std::span<const unsigned char> piece) {
  if (piece.empty())
    return;
  if (writer.out.crlf) {
    write_description_runs(writer, piece);
    return;
  }
  const char* p = reinterpret_cast<const char*>(piece.data());
  const char* const end = p + piece.size();
  if (writer.held_cr) {
    writer.held_cr = false;
    if (*p == '\n') {
      put_line_end(writer.out);
      ++p;
    } else {
      put(writer.out, '\r');
    }
  }
  const char* run = p; // bytes not yet written, all going out unchanged
  while (p < end) {
    const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
    if (found == nullptr)
      break;
    const char* cr = static_cast<const char*>(found);
    if (cr + 1 == end) {
      put(writer.out, std::string_view(run, static_cast<std::size_t>(cr - run)));
      writer.held_cr = true;
      return;
    }
    if (cr[1] == '\n') {
      put(writer.out, std::string_view(run, static_cast<std::size_t>(cr - run)));
      put_line_end(writer.out);
      run = p = cr + 2;
    } else {
      p = cr + 1; // a lone CR stays in the run
    }
  }
  put(writer.out, std::string_view(run, static_cast<std::size_t>(end - run)));
}

// The end of the description: a CR that was its last byte (or the last byte
// that FILER.CMP held of it) pairs with nothing and is a bare CR.
void finish_description(DescriptionWriter& writer) {
  if (writer.held_cr)
    put(writer.out, '\r');
  writer.held_cr = false;
}

// The labelled block of one entry, up to its description, written into
// room reserved at once.
constexpr std::size_t browse_head_room =
    2 * (browse_rule.size() + 2) + 10 * 10 + 2 * number_room + 2 * number_room +
    field_room<library_entry::filename.slot> + field_room<library_entry::kind.slot> +
    field_room<library_entry::author_id.slot> + field_room<library_entry::author_name.slot> +
    2 * date_room + time_room + field_room<library_entry::desc.slot> + 64;

void print_browse_entry(Output& out, DescriptionStore& descriptions, const LibraryEntry& entry) {
  Cursor c = begin_write(out, browse_head_room);
  // "----------------------------------------\n"
  write_bytes(c, browse_rule);
  write_line_end(c);
  // "Number  : %5d\n"
  write_bytes(c, "Number  : ");
  write_int(c, entry.number, 5);
  write_line_end(c);
  // "Filename: %s\n"
  write_bytes(c, "Filename: ");
  write_field(c, entry.filename);
  write_line_end(c);
  // "Kind    : %s\n"
  write_bytes(c, "Kind    : ");
  write_field(c, entry.kind);
  write_line_end(c);
  // "Size    : %u\n"
  write_bytes(c, "Size    : ");
  write_uint(c, entry.file_size);
  write_line_end(c);
  // "Author  : %s (%s)\n"
  write_bytes(c, "Author  : ");
  write_field(c, entry.author_id);
  write_bytes(c, " (");
  write_field(c, entry.author_name);
  write_bytes(c, ")");
  write_line_end(c);
  // "Date    : %02d/%02d/%02d\n"
  write_bytes(c, "Date    : ");
  write_date(c, entry.date);
  write_line_end(c);
  // "Stamp   : %02d/%02d/%02d %02d:%02d:%02d\n"
  write_bytes(c, "Stamp   : ");
  write_date(c, entry.stamp_date);
  write_bytes(c, " ");
  write_time(c, entry.stamp_time);
  write_line_end(c);
  // "Access  : %5d\n"
  write_bytes(c, "Access  : ");
  write_int(c, entry.access, 5);
  write_line_end(c);
  // "Desc.   : %s\n"
  write_bytes(c, "Desc.   : ");
  write_field(c, entry.desc);
  write_line_end(c);
  // "----------------------------------------\n"
  write_bytes(c, browse_rule);
  write_line_end(c);
  // "Description:\n"
  write_bytes(c, "Description:");
  write_line_end(c);
  end_write(out, c);
  DescriptionWriter writer{out};
  read_library_description(descriptions, entry, [&](std::span<const unsigned char> piece) {
    write_description_piece(writer, piece);
    return !failed(out); // no use reading on once nothing more can be written
  });
  finish_description(writer);
  // "\n"
  put_line_end(out);
}

// The table of /FI.
struct DirPrinter {
  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const LibraryDataSet&) {
    // "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    // "----- ------------------------ - -------- -------- ------- ----- --------------\n"
    put(out, dir_heading);
  }

  void entry(const LibraryEntry& entry, std::int64_t, DescriptionStore&) {
    print_dir_entry(out, entry);
  }

  void unlisted(const LibraryEntry&, std::int64_t, DescriptionStore&) {}
};

// The labelled blocks of /FA.
struct BrowsePrinter {
  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const LibraryDataSet&) {}

  void entry(const LibraryEntry& entry, std::int64_t, DescriptionStore& descriptions) {
    print_browse_entry(out, descriptions, entry);
  }

  void unlisted(const LibraryEntry&, std::int64_t, DescriptionStore&) {}
};

} // namespace

void show_file_library(Output& out, std::string_view library_dir, int dir_form) {
  if (dir_form != 0) {
    DirPrinter printer{out};
    walk_library(library_dir, printer);
  } else {
    BrowsePrinter printer{out};
    walk_library(library_dir, printer);
  }
}

} // namespace zudezuv
