#include "viewers/library_viewer.h"

#include "common/byte_scan.h"
#include "format/line_format.h"
#include "library/library_walk.h"

#include <cstring>
#include <span>
#include <string_view>

namespace zudezuv {
namespace {

constexpr std::string_view dir_heading =
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    "----- ------------------------ - -------- -------- ------- ----- --------------\n";

// Every field of a packed date but the year is below 100, and the year is
// printed as its last two digits: each %02d of them prints in exactly its
// width.
void print_dir_entry(Output& out, const LibraryEntry& entry) {
  const PackedDate& date = entry.date;
  print_line<"%5d %-24s %c %-8s %02d/%02d/%02d %7u %5d %s\n"
             "      Desc: %s\n">(out, entry.number, entry.filename, entry.type, entry.author_id,
                                 two_digit_year(date), date.month, date.day, entry.file_size,
                                 entry.access, entry.kind, entry.desc);
}

// Writes a description as it comes, piece by piece: each CR LF pair becomes
// one "\n" (the output's line end); every other byte goes out as it is, so a
// lone LF also leaves as the line end, a lone CR as a bare CR and a NUL as a
// NUL. A CR at the end of a piece is held until the next byte is known, so
// that a pair split between two pieces is still one line end, and each run
// handed to put_crlf_text holds its pairs whole.
struct DescriptionWriter {
  Output& out;
  bool held_cr = false; // the last byte of the piece before was a CR, not yet written
};

void write_description_piece(DescriptionWriter& writer, std::span<const unsigned char> piece) {
  if (piece.empty())
    return;
  const char* const p = reinterpret_cast<const char*>(piece.data());
  std::size_t at = 0;
  std::size_t n = piece.size();
  if (writer.held_cr) {
    writer.held_cr = false;
    if (p[0] == '\n') {
      put_line_end(writer.out);
      at = 1;
    } else {
      put(writer.out, '\r');
    }
  }
  if (n > at && p[n - 1] == '\r') {
    writer.held_cr = true;
    --n;
  }
  // Runs between lone LFs: the byte before each run is never a CR to pair with.
  while (at < n) {
    const std::size_t lone = at + find_lone_lf(p + at, n - at, false);
    put_crlf_text(writer.out, p + at, lone - at);
    if (lone == n)
      break;
    put_line_end(writer.out);
    at = lone + 1;
  }
}

// The end of the description: a CR that was its last byte (or the last byte
// that FILER.CMP held of it) pairs with nothing and is a bare CR.
void finish_description(DescriptionWriter& writer) {
  if (writer.held_cr)
    put(writer.out, '\r');
  writer.held_cr = false;
}

// The labelled block of one entry, up to its description. Every field of a
// packed date and time but the year is below 100, and the year is printed
// as its last two digits, so each %02d is given as TwoDigits.
constexpr LineFormat browse_block = "----------------------------------------\n"
                                    "Number  : %5d\n"
                                    "Filename: %s\n"
                                    "Kind    : %s\n"
                                    "Size    : %u\n"
                                    "Author  : %s (%s)\n"
                                    "Date    : %02d/%02d/%02d\n"
                                    "Stamp   : %02d/%02d/%02d %02d:%02d:%02d\n"
                                    "Access  : %5d\n"
                                    "Desc.   : %s\n"
                                    "----------------------------------------\n"
                                    "Description:\n";

void print_browse_entry(Output& out, DescriptionStore& descriptions, const LibraryEntry& entry) {
  const auto two = [](int field) { return TwoDigits{static_cast<unsigned>(field)}; };
  print_line<browse_block>(
      out, entry.number, entry.filename, entry.kind, entry.file_size, entry.author_id,
      entry.author_name, two(two_digit_year(entry.date)), two(entry.date.month),
      two(entry.date.day), two(two_digit_year(entry.stamp_date)), two(entry.stamp_date.month),
      two(entry.stamp_date.day), two(entry.stamp_time.hours), two(entry.stamp_time.minutes),
      two(entry.stamp_time.seconds), entry.access, entry.desc);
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
  static constexpr LibraryHooks hooks{};

  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const LibraryDataSet&) {
    // "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
    // "----- ------------------------ - -------- -------- ------- ----- --------------\n"
    put(out, dir_heading);
  }

  void entry(const LibraryEntry& entry, const LibraryPlace&, DescriptionStore&) {
    print_dir_entry(out, entry);
  }
};

// The labelled blocks of /FA.
struct BrowsePrinter {
  static constexpr LibraryHooks hooks{};

  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const LibraryDataSet&) {}

  void entry(const LibraryEntry& entry, const LibraryPlace&, DescriptionStore& descriptions) {
    print_browse_entry(out, descriptions, entry);
  }
};

// Each form's walk a function of its own: g++ limits how far one function
// may grow by inlining, and the two walks in one function left the browse
// block called out of line, a twentieth slower.
[[gnu::noinline]] DataSetRun show_dir_form(Output& out, const DataSet& set) {
  DirPrinter printer{out};
  return walk_library(set, Descriptions::unread, printer);
}

[[gnu::noinline]] DataSetRun show_browse_form(Output& out, const DataSet& set) {
  BrowsePrinter printer{out};
  return walk_library(set, Descriptions::read, printer);
}

} // namespace

DataSetRun show_file_library(Output& out, const DataSet& set, LibraryForm form) {
  if (form == LibraryForm::dir)
    return show_dir_form(out, set);
  return show_browse_form(out, set);
}

} // namespace zudezuv
