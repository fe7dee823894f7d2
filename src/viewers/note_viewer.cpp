#include "viewers/note_viewer.h"

#include "format/line_format.h"
#include "notes/note_file_set.h"
#include "notes/note_walk.h"
#include "notes/text_line.h"
#include "notes/twelve_hour.h"

#include <span>

namespace zudezuv {
namespace {

// The closed marker of the index line.
char closed_marker(const NoteRecord& note) {
  return note.closed ? '%' : ' ';
}

void put_index_line(Output& out, const NoteRecord& note, int listing_number) {
  print_line<"%c%4d  %02d/%02d/%02d  %3d  %s  %s\n">(
      out, closed_marker(note), listing_number, two_digit_year(note.note_date),
      note.note_date.month, note.note_date.day, note.response_count, note.author_id, note.title);
}

// The index of /BI: a heading, one line per thread, and an end line.
struct IndexPrinter {
  static constexpr NoteHooks hooks{};

  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const NoteDataSet& notes) {
    put_line<"[ INDEX ]  %s  (%s)\n"
             "Num__  Date____  Res  Sender__  Title____________________\n">(
        out, notes.note_file_title, notes.display_name);
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char>) {
    put_index_line(out, note, *place.listing_number);
  }
};

constexpr std::string_view closed_status = "         (Closed)";
constexpr std::string_view author_write_only_status = "         (Author write only)";

// The status text of a thread's base note: one of the two above, or none.
using Status = ShortText<author_write_only_status.size()>;

// The status text after the kind line's closing bracket: closed wins over
// author-write-only.
std::string_view status_text(const BaseNoteContext& context) {
  return context.closed              ? closed_status
         : context.author_write_only ? author_write_only_status
                                     : std::string_view();
}

// The lines of a note's heading after its first.
constexpr LineFormat base_note_line = "[ BASENOTE with%4dRes ]%s\n";
constexpr LineFormat response_line = "[ RESPONSE:%4d of%4d ]%s\n";
constexpr LineFormat other_note_line = "[ %s ]%s\n";
constexpr LineFormat title_line = "Title: %s\n";
constexpr LineFormat subject_line = "Subject: %s\n";
constexpr LineFormat bytes_line = "Bytes: %-6u  Date : %d:%02d%-2s  %d/%2d/%02d  Author: %s (%s)\n"
                                  "\n";

struct FullListing {
  Output& out;
  std::string_view note_file_title{};
  std::string_view display_name{};
};

void put_deleted_note(Output& out, const NoteRecord& note) {
  print_line<"%s:%s  Author %s (%s)\n"
             "Deleted.\n">(out, note.note_kind, note.title, note.author_id, note.author_name);
}

void put_note(FullListing& listing, const NoteRecord& note, const NotePlace& place,
              std::span<const unsigned char> text) {
  Output& out = listing.out;
  const BaseNoteContext& context = *place.context;
  const NoteKind kind = place.kind;

  put_line<"Note %d       %s  (%s)\n">(out, *place.listing_number, listing.note_file_title,
                                       listing.display_name);

  // The rest of the heading, of fixed fields, written as one block: the
  // kind line (a base note with responses or without, a response, or a
  // note of any other kind), the title and subject lines, the line of
  // size, date and author, and an empty line.
  const Status status{status_text(context)};
  const std::size_t kind_line = kind == NoteKind::base       ? (context.response_total != 0 ? 0 : 1)
                                : kind == NoteKind::response ? 2
                                                             : 3;
  const TwelveHour clock = twelve_hour(note.note_time.hours);
  print_block(out,
              one_of(kind_line, block_line<base_note_line>(context.response_total, status),
                     block_line<"[ BASENOTE ]%s\n">(status),
                     block_line<response_line>(note.note_number, context.response_total, status),
                     block_line<other_note_line>(note.note_kind, status)),
              block_line<title_line>(context.title),
              only_if(kind != NoteKind::base, block_line<subject_line>(note.title)),
              block_line<bytes_line>(note.text_length, clock.hour, note.note_time.minutes,
                                     ShortText<2>{clock.suffix}, note.note_date.month,
                                     note.note_date.day, two_digit_year(note.note_date),
                                     note.author_id, note.author_name));

  // Only the bytes actually read are split into lines: a text the note text
  // file holds in part prints that part.
  put_text_lines(out, text.data(), text.size()); // "%s\n" for each line
  put_line_end(out);
}

// Every note of /BA, in full.
struct FullPrinter {
  static constexpr NoteHooks hooks{};

  FullListing listing;

  bool stopped() const { return failed(listing.out); }

  void data_set(const NoteDataSet& notes) {
    listing.note_file_title = notes.note_file_title;
    listing.display_name = notes.display_name;
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    if (place.shown == NoteShown::deleted)
      put_deleted_note(listing.out, note);
    else
      put_note(listing, note, place, text);
  }
};

} // namespace

DataSetRun show_note_file(Output& out, const DataSet& set, NoteListing listing) {
  if (listing == NoteListing::index) {
    IndexPrinter printer{out};
    DataSetRun run = walk_note_file(set, WalkDepth::heads_only, printer);
    put(out, "-- END --\n");
    return run;
  }
  FullPrinter printer{{out}};
  return walk_note_file(set, WalkDepth::whole_threads, printer);
}

} // namespace zudezuv
