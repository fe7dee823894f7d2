#include "notes/note_viewer.h"

#include "common/format.h"
#include "common/text_line.h"
#include "notes/note_file_set.h"
#include "notes/note_walk.h"
#include "notes/twelve_hour.h"

#include <span>

namespace zudezuv {
namespace {

// The closed marker of the index line.
char closed_marker(const NoteRecord& note) {
  return note.closed ? '%' : ' ';
}

constexpr Room index_line_room = format_room(
    "%c%4d  %02d/%02d/%02d  %3d  %s  %s\n", {note_record::author_id.slot, note_record::title.slot});

void put_index_line(Output& out, const NoteRecord& note) {
  Cursor c = begin_write<index_line_room>(out);
  write_char(c, closed_marker(note));
  write_int(c, note.note_number + 1, 4);
  write_bytes(c, "  ");
  write_int(c, two_digit_year(note.note_date), 2, Pad::zero);
  write_char(c, '/');
  write_int(c, note.note_date.month, 2, Pad::zero);
  write_char(c, '/');
  write_int(c, note.note_date.day, 2, Pad::zero);
  write_bytes(c, "  ");
  write_int(c, note.response_count, 3);
  write_bytes(c, "  ");
  write_field(c, note.author_id);
  write_bytes(c, "  ");
  write_field(c, note.title);
  write_line_end(c);
  end_write(out, c);
}

// The index of /BI: a heading, one line per thread, and an end line.
struct IndexPrinter {
  Output& out;

  bool stopped() const { return failed(out); }

  void data_set(const NoteDataSet& notes) {
    // "[ INDEX ]  %s  (%s)\n"
    put(out, "[ INDEX ]  ");
    put(out, notes.note_file_title);
    put(out, "  (");
    put(out, notes.display_name);
    put(out, ")");
    put_line_end(out);
    put(out, "Num__  Date____  Res  Sender__  Title____________________\n");
  }

  void note(const NoteRecord& note, const NotePlace&, std::span<const unsigned char>) {
    put_index_line(out, note);
  }
};

// What a response shows of the base note before it. Only a base note shown
// in full renews it; it carries over from one thread to the next.
struct BaseNoteContext {
  int shown_number = 0;
  CountedText<note_record::title.slot> base_title{};
  int response_total = 0;
  std::string_view status_text;
};

constexpr std::string_view closed_status = "         (Closed)";
constexpr std::string_view author_write_only_status = "         (Author write only)";

struct FullListing {
  Output& out;
  std::string_view note_file_title{};
  std::string_view display_name{};
  BaseNoteContext context{};
};

void put_deleted_note(Output& out, const NoteRecord& note) {
  // "%s:%s  Author %s (%s)\n"
  put_field(out, note.note_kind);
  put(out, ':');
  put_field(out, note.title);
  put(out, "  Author ");
  put_field(out, note.author_id);
  put(out, " (");
  put_field(out, note.author_name);
  put(out, ")");
  put_line_end(out);
  put(out, "Deleted.");
  put_line_end(out);
}

void put_note(FullListing& listing, const NoteRecord& note, std::span<const unsigned char> text) {
  Output& out = listing.out;
  BaseNoteContext& context = listing.context;
  const NoteKind kind = kind_of(note);

  if (kind == NoteKind::base) {
    context.shown_number = note.note_number + 1;
    context.base_title = owned_text(note.title);
    context.response_total = note.response_count;
    context.status_text = note.closed              ? closed_status
                          : note.author_write_only ? author_write_only_status
                                                   : std::string_view();
  }

  // "Note %d       %s  (%s)\n"
  put(out, "Note ");
  put_int(out, context.shown_number);
  put(out, "       ");
  put(out, listing.note_file_title);
  put(out, "  (");
  put(out, listing.display_name);
  put(out, ")");
  put_line_end(out);

  // The rest of the heading, of fixed fields, written into room reserved at
  // once: the kind line (one of three forms), the title and subject lines,
  // the line of size, date and author, and an empty line.
  constexpr std::size_t status = author_write_only_status.size(); // the longer status text
  constexpr Room heading_room =
      either(either(format_room("[ BASENOTE with%4dRes ]%s\n", {status}),
                    format_room("[ RESPONSE:%4d of%4d ]%s\n", {status})),
             format_room("[ %s ]%s\n", {note_record::note_kind.slot, status})) +
      format_room("Title: %s\nSubject: %s\n", {note_record::title.slot, note_record::title.slot}) +
      format_room("Bytes: %-6d  Date : %d:%02d%-2s  %d/%2d/%02d  Author: %s (%s)\n\n",
                  {2, note_record::author_id.slot, note_record::author_name.slot});
  Cursor c = begin_write<heading_room>(out);

  // "[ %s%s ]%s\n" with the kind label and the response part: " with%4dRes"
  // for a base note with responses, ":%4d of%4d" for a response, nothing for
  // a base note without responses or a note of any other kind.
  write_bytes(c, "[ ");
  switch (kind) {
  case NoteKind::base:
    write_bytes(c, "BASENOTE");
    if (context.response_total != 0) {
      write_bytes(c, " with"); // " with%4dRes"
      write_int(c, context.response_total, 4);
      write_bytes(c, "Res");
    }
    break;
  case NoteKind::response:
    write_bytes(c, "RESPONSE");
    write_char(c, ':'); // ":%4d of%4d"
    write_int(c, note.note_number, 4);
    write_bytes(c, " of");
    write_int(c, context.response_total, 4);
    break;
  case NoteKind::other:
    write_field(c, note.note_kind);
    break;
  }
  write_bytes(c, " ]");
  write_bytes(c, context.status_text);
  write_line_end(c);

  // "Title: %s\n"
  write_bytes(c, "Title: ");
  write_field(c, context.base_title);
  write_line_end(c);
  if (kind != NoteKind::base) {
    // "Subject: %s\n"
    write_bytes(c, "Subject: ");
    write_field(c, note.title);
    write_line_end(c);
  }

  // "Bytes: %-6d  Date : %d:%02d%-2s  %d/%2d/%02d  Author: %s (%s)\n"
  const TwelveHour clock = twelve_hour(note.note_time.hours);
  write_bytes(c, "Bytes: ");
  write_uint(c, note.text_length, 6, Pad::left);
  write_bytes(c, "  Date : ");
  write_int(c, clock.hour);
  write_char(c, ':');
  write_int(c, note.note_time.minutes, 2, Pad::zero);
  write_text(c, clock.suffix, 2, Pad::left);
  write_bytes(c, "  ");
  write_int(c, note.note_date.month);
  write_char(c, '/');
  write_int(c, note.note_date.day, 2);
  write_char(c, '/');
  write_int(c, two_digit_year(note.note_date), 2, Pad::zero);
  write_bytes(c, "  Author: ");
  write_field(c, note.author_id);
  write_bytes(c, " (");
  write_field(c, note.author_name);
  write_bytes(c, ")");
  write_line_end(c);
  // "\n"
  write_line_end(c);
  end_write(out, c);

  // Only the bytes actually read are split into lines: a text the note text
  // file holds in part prints that part.
  put_text_lines(out, text.data(), text.size()); // "%s\n" for each line
  put_line_end(out);
}

// Every note of /BA, in full.
struct FullPrinter {
  FullListing listing;

  bool stopped() const { return failed(listing.out); }

  void data_set(const NoteDataSet& notes) {
    listing.note_file_title = notes.note_file_title;
    listing.display_name = notes.display_name;
  }

  void note(const NoteRecord& note, const NotePlace&, std::span<const unsigned char> text) {
    if (note.deleted)
      put_deleted_note(listing.out, note);
    else
      put_note(listing, note, text);
  }
};

} // namespace

void show_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                    std::string_view others_dir, int index_only) {
  if (index_only != 0) {
    IndexPrinter printer{out};
    walk_note_file(name, bbs_dir, others_dir, WalkDepth::heads_only, printer);
    put(out, "-- END --\n");
  } else {
    FullPrinter printer{{out}};
    walk_note_file(name, bbs_dir, others_dir, WalkDepth::whole_threads, printer);
  }
}

} // namespace zudezuv
