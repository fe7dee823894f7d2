#include "notes/note_viewer.h"

#include "common/format.h"
#include "common/text_line.h"
#include "notes/note_file_set.h"
#include "notes/note_walk.h"
#include "notes/twelve_hour.h"

#include <memory>
#include <string>

namespace zudezuv {
namespace {

// Everything a listing holds for the length of one call: set aside once, so
// that nothing is allocated per note.
struct NoteListingWork {
  NoteFileSet files;
  ThreadGuard guard;
  NoteTextWindow texts;
};

// The closed marker of the index line.
char closed_marker(const NoteRecord& note) {
  return note.closed ? '%' : ' ';
}

void put_index_line(Output& out, const NoteRecord& note) {
  // "%c%4d  %02d/%02d/%02d  %3d  %s  %s\n"
  put(out, closed_marker(note));
  put_int(out, note.note_number + 1, 4);
  put(out, "  ");
  put_int(out, two_digit_year(note.note_date), 2, Pad::zero);
  put(out, '/');
  put_int(out, note.note_date.month, 2, Pad::zero);
  put(out, '/');
  put_int(out, note.note_date.day, 2, Pad::zero);
  put(out, "  ");
  put_int(out, note.response_count, 3);
  put(out, "  ");
  put_field(out, note.author_id);
  put(out, "  ");
  put_field(out, note.title);
  put_line_end(out);
}

void show_index(Output& out, NoteListingWork& work, std::string_view note_file_title,
                std::string_view display_name) {
  // "[ INDEX ]  %s  (%s)\n"
  put(out, "[ INDEX ]  ");
  put(out, note_file_title);
  put(out, "  (");
  put(out, display_name);
  put(out, ")");
  put_line_end(out);
  put(out, "Num__  Date____  Res  Sender__  Title____________________\n");
  walk_notes(work.files, work.guard, WalkDepth::heads_only, [&](const NoteRecord& note, NotePlace) {
    put_index_line(out, note);
    return !failed(out);
  });
  put(out, "-- END --\n");
}

// What a response shows of the base note before it. Only a base note shown
// in full renews it; it carries over from one thread to the next.
struct BaseNoteContext {
  int shown_number = 0;
  CountedText<note_record::title_slot> base_title{};
  int response_total = 0;
  std::string_view status_text;
};

constexpr std::string_view closed_status = "         (Closed)";
constexpr std::string_view author_write_only_status = "         (Author write only)";

struct FullListing {
  Output& out;
  NoteListingWork& work;
  std::string_view note_file_title;
  std::string_view display_name;
  BaseNoteContext context;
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

void put_note(FullListing& listing, const NoteRecord& note) {
  Output& out = listing.out;
  BaseNoteContext& context = listing.context;
  const NoteKind kind = kind_of(note);

  if (kind == NoteKind::base) {
    context.shown_number = note.note_number + 1;
    context.base_title = note.title;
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

  // "[ %s%s ]%s\n" with the kind label and the response part: " with%4dRes"
  // for a base note with responses, ":%4d of%4d" for a response, nothing for
  // a base note without responses or a note of any other kind.
  put(out, "[ ");
  switch (kind) {
  case NoteKind::base:
    put(out, "BASENOTE");
    if (context.response_total != 0) {
      put(out, " with"); // " with%4dRes"
      put_int(out, context.response_total, 4);
      put(out, "Res");
    }
    break;
  case NoteKind::response:
    put(out, "RESPONSE");
    put(out, ':'); // ":%4d of%4d"
    put_int(out, note.note_number, 4);
    put(out, " of");
    put_int(out, context.response_total, 4);
    break;
  case NoteKind::other:
    put_field(out, note.note_kind);
    break;
  }
  put(out, " ]");
  put(out, context.status_text);
  put_line_end(out);

  // "Title: %s\n"
  put(out, "Title: ");
  put_field(out, context.base_title);
  put_line_end(out);
  if (kind != NoteKind::base) {
    // "Subject: %s\n"
    put(out, "Subject: ");
    put_field(out, note.title);
    put_line_end(out);
  }

  // "Bytes: %-6d  Date : %d:%02d%-2s  %d/%2d/%02d  Author: %s (%s)\n"
  const TwelveHour clock = twelve_hour(note.note_time.hours);
  put(out, "Bytes: ");
  put_uint(out, note.text_length, 6, Pad::left);
  put(out, "  Date : ");
  put_int(out, clock.hour);
  put(out, ':');
  put_int(out, note.note_time.minutes, 2, Pad::zero);
  put_text(out, clock.suffix, 2, Pad::left);
  put(out, "  ");
  put_int(out, note.note_date.month);
  put(out, '/');
  put_int(out, note.note_date.day, 2);
  put(out, '/');
  put_int(out, two_digit_year(note.note_date), 2, Pad::zero);
  put(out, "  Author: ");
  put_field(out, note.author_id);
  put(out, " (");
  put_field(out, note.author_name);
  put(out, ")");
  put_line_end(out);
  put_line_end(out);

  // Only the bytes actually read are split into lines: a text the note text
  // file holds in part prints that part.
  NoteListingWork& work = listing.work;
  const std::span<const unsigned char> text =
      read_note_text(work.texts, work.files.note_texts, note);
  put_text_lines(out, text.data(), text.size()); // "%s\n" for each line
  put_line_end(out);
}

void show_all(Output& out, NoteListingWork& work, std::string_view note_file_title,
              std::string_view display_name) {
  FullListing listing{out, work, note_file_title, display_name, {}};
  walk_notes(work.files, work.guard, WalkDepth::whole_threads,
             [&](const NoteRecord& note, NotePlace) {
               if (note.deleted)
                 put_deleted_note(out, note);
               else
                 put_note(listing, note);
               return !failed(out);
             });
}

} // namespace

void show_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                    std::string_view others_dir, int index_only) {
  const std::string display_name = lookup_display_name(name, others_dir);
  const std::string note_file_title = read_note_file_title(bbs_dir, name);
  auto work = std::make_unique_for_overwrite<NoteListingWork>();
  open_note_file_set(work->files, bbs_dir, name);
  if (index_only != 0)
    show_index(out, *work, note_file_title, display_name);
  else
    show_all(out, *work, note_file_title, display_name);
}

} // namespace zudezuv
