#include "library/library_viewer.h"

#include "common/format.h"
#include "library/library_walk.h"

#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace zudezuv {
namespace {

constexpr std::string_view dir_heading =
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    "----- ------------------------ - -------- -------- ------- ----- --------------\n";

constexpr std::string_view browse_rule = "----------------------------------------\n";

// "%02d/%02d/%02d"
void put_date(Output& out, const PackedDate& date) {
  put_int(out, two_digit_year(date), 2, Pad::zero);
  put(out, '/');
  put_int(out, date.month, 2, Pad::zero);
  put(out, '/');
  put_int(out, date.day, 2, Pad::zero);
}

// "%02d:%02d:%02d"
void put_time(Output& out, const PackedTime& time) {
  put_int(out, time.hours, 2, Pad::zero);
  put(out, ':');
  put_int(out, time.minutes, 2, Pad::zero);
  put(out, ':');
  put_int(out, time.seconds, 2, Pad::zero);
}

// One row of the table and its description line. The row is written in
// three pieces, as the host's viewer wrote it.
void print_dir_entry(Output& out, const LibraryEntry& entry) {
  // "%5d %-24s %c %-8s %02d/%02d/%02d "
  put_int(out, entry.number, 5);
  put(out, ' ');
  put_text(out, entry.filename.text(), 24, Pad::left);
  put(out, ' ');
  put(out, entry.type);
  put(out, ' ');
  put_text(out, entry.author_id.text(), 8, Pad::left);
  put(out, ' ');
  put_date(out, entry.date);
  put(out, ' ');
  // "%7u "
  put_uint(out, entry.size, 7);
  put(out, ' ');
  // "%5d %s\n"
  put_int(out, entry.access, 5);
  put(out, ' ');
  put(out, entry.kind.text());
  put(out, '\n');
  // "      Desc: %s\n"
  put(out, "      Desc: ");
  put(out, entry.desc.text());
  put(out, '\n');
}

// Writes a description as it comes, piece by piece: each CR LF pair becomes
// one "\n" (which the output stream writes as CR LF); every other byte goes
// out as it is, so a lone LF also leaves as CR LF, a lone CR as a bare CR and
// a NUL as a NUL. A CR at the end of a piece is held until the next byte is
// known, so a pair split between two pieces is still one line end.
struct DescriptionWriter {
  Output& out;
  bool held_cr = false;
};

void write_description_piece(DescriptionWriter& writer, std::span<const unsigned char> piece) {
  if (piece.empty())
    return;
  const char* p = reinterpret_cast<const char*>(piece.data());
  const char* const end = p + piece.size();
  if (writer.held_cr) {
    writer.held_cr = false;
    if (*p == '\n') {
      put(writer.out, '\n');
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
      put(writer.out, '\n');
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

// The labelled block of one entry and its full description.
void print_browse_entry(Output& out, DescriptionStore& descriptions, const LibraryEntry& entry) {
  // "----------------------------------------\n"
  put(out, browse_rule);
  // "Number  : %5d\n"
  put(out, "Number  : ");
  put_int(out, entry.number, 5);
  put(out, '\n');
  // "Filename: %s\n"
  put(out, "Filename: ");
  put(out, entry.filename.text());
  put(out, '\n');
  // "Kind    : %s\n"
  put(out, "Kind    : ");
  put(out, entry.kind.text());
  put(out, '\n');
  // "Size    : %u\n"
  put(out, "Size    : ");
  put_uint(out, entry.size);
  put(out, '\n');
  // "Author  : %s (%s)\n"
  put(out, "Author  : ");
  put(out, entry.author_id.text());
  put(out, " (");
  put(out, entry.author_name.text());
  put(out, ")\n");
  // "Date    : %02d/%02d/%02d\n"
  put(out, "Date    : ");
  put_date(out, entry.date);
  put(out, '\n');
  // "Stamp   : %02d/%02d/%02d %02d:%02d:%02d\n"
  put(out, "Stamp   : ");
  put_date(out, entry.stamp_date);
  put(out, ' ');
  put_time(out, entry.stamp_time);
  put(out, '\n');
  // "Access  : %5d\n"
  put(out, "Access  : ");
  put_int(out, entry.access, 5);
  put(out, '\n');
  // "Desc.   : %s\n"
  put(out, "Desc.   : ");
  put(out, entry.desc.text());
  put(out, '\n');
  // "----------------------------------------\n"
  put(out, browse_rule);
  // "Description:\n"
  put(out, "Description:\n");
  DescriptionWriter writer{out};
  read_library_description(descriptions, entry, [&](std::span<const unsigned char> piece) {
    write_description_piece(writer, piece);
    return !failed(out); // no use reading on once nothing more can be written
  });
  finish_description(writer);
  // "\n"
  put(out, '\n');
}

} // namespace

void show_file_library(Output& out, std::string_view library_dir, int dir_form) {
  auto library = std::make_unique<Library>(); // one allocation per listing, not per entry
  open_library(*library, library_dir);
  if (dir_form != 0) {
    // "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    // "----- ------------------------ - -------- -------- ------- ----- --------------\n"
    put(out, dir_heading);
    walk_library(*library, [&](const LibraryEntry& entry) {
      if (failed(out))
        return false;
      if (entry.number != 0)
        print_dir_entry(out, entry);
      return true;
    });
  } else {
    walk_library(*library, [&](const LibraryEntry& entry) {
      if (failed(out))
        return false;
      if (entry.number != 0)
        print_browse_entry(out, library->descriptions, entry);
      return true;
    });
  }
}

} // namespace zudezuv
