/*
 * Turns what the three walks tell into rows of a batch. write_rows picks a printer by the data
 * set's kind and hands it to the walk, which calls back into it; a printing method begins a
 * statement, appends its values in the statement's order, ends the row and calls row_done. A
 * searched record gets a second row straight after its own, tied to it by last_record_id. The
 * printers decode into one shared set of buffers, so a returned view holds only until the next
 * decoding into the same buffer.
 */
#include "db/db_rows.h"

#include "common/packed_datetime.h"
#include "db/db_text.h"
#include "kinds/format_table.h"
#include "library/library_walk.h"
#include "notes/note_walk.h"
#include "search/search_form.h"
#include "talk/talk_walk.h"

#include "json/utf8_check.h"
#include <memory>

namespace zudezuv::db {
namespace {

// The buffers a printer decodes into, kept for the whole walk.
struct Texts {
  // Two buffers, because the views of a record's title and of its body must both live until
  // end_searched.
  std::string decoded[2];
  // Two here as well: search_row uses the title's form after the text's form has been made.
  std::string searched[2];
  // The raw bytes of a library description, gathered in case its decoding proves inexact.
  std::string stored;
  // For fields whose text is not needed once it is in the row; the next field overwrites it.
  std::string scratch;
};

// A text of the host's files (`text`, the part of `stored` that a listing
// prints) as text and, when that does not give `stored` back, its bytes.
// Returns the text, decoded into `into`.
std::string_view host_text(BatchWriter& w, std::string_view text, std::string_view stored,
                           std::string& into) {
  // append_decoded adds to what is there, so the last field's text has to go first.
  into.clear();
  const bool exact = append_decoded(text, into);
  w.text(into);
  // An exact decoding is not enough: if 3 bytes are printed out of 5 stored, the text cannot give
  // the other 2 back, so all 5 go in as a blob.
  if (exact && stored.size() == text.size())
    w.null();
  else
    w.blob(stored);
  return into;
}

// A counted field: its text, its bytes, and its count where that exceeds
// the slot.
template <typename Counted>
std::string_view counted(BatchWriter& w, const Counted& field, std::string& into) {
  // Puts three values in the row (text, bytes, count), so a caller that has no such field must
  // write three nulls in its place.
  const std::string_view text =
      host_text(w, field.text(), std::string_view(field.bytes, field.stored), into);
  // With a slot of 30, a count of 40 is written and a count of 12 is null.
  if (field.count > Counted::slot)
    w.integer(field.count);
  else
    w.null();
  return text;
}

// The search form of `text` into `into`; null in the row when it is the
// text itself.
std::string_view search_column(BatchWriter& w, std::string_view text, std::string& into) {
  // The view returned here is the caller's own text, not `into`, so it lives only as long as that
  // text's buffer.
  if (is_search_form(text)) {
    w.null();
    return text;
  }
  into.clear();
  append_search_form(text, into);
  // A second test, for a text that the first one turned down but whose form comes out the same.
  if (into == text)
    w.null();
  else
    w.text(into);
  return into;
}

// Packs the fields back into the DOS date word: years from 1980 in the bits from 9 up, month from
// bit 5, day below. 1995-03-07 gives 7680 + 96 + 7 = 7783.
std::uint16_t date_word(const PackedDate& date) {
  return static_cast<std::uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
}

// Packs the DOS time word, which counts seconds in twos: 13:45:30 gives 26624 + 1440 + 15 = 28079.
std::uint16_t time_word(const PackedTime& time) {
  return static_cast<std::uint16_t>(time.hours << 11 | time.minutes << 5 | time.seconds / 2);
}

// Writes `value` in exactly `count` places from the last digit back, padded with zeros: 7 in 2
// places gives "07". Digits beyond `count` are dropped, and `value` must not be negative. Returns
// the end, so calls can be chained.
char* digits(char* p, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10)
    p[i] = static_cast<char>('0' + value % 10);
  return p + count;
}

// "YYYY-MM-DD" of a valid date; returns its end.
char* iso_date(char* p, const PackedDate& d) {
  p = digits(p, d.year, 4);
  *p++ = '-';
  p = digits(p, d.month, 2);
  *p++ = '-';
  return digits(p, d.day, 2);
}

// "hh:mm:ss" of a valid time.
char* iso_time(char* p, const PackedTime& t) {
  p = digits(p, t.hours, 2);
  *p++ = ':';
  p = digits(p, t.minutes, 2);
  *p++ = ':';
  return digits(p, t.seconds, 2);
}

// The date as ISO 8601, and the stored word where it is no date.
void date(BatchWriter& w, const PackedDate& d) {
  // Both branches write two values, one of them null, so the columns after them stay in step.
  if (is_calendar_date(d)) {
    // Exactly "YYYY-MM-DD", with no terminator; the length comes from the returned end.
    char iso[10];
    w.text(std::string_view(iso, static_cast<std::size_t>(iso_date(iso, d) - iso)));
    w.null();
  } else {
    w.null();
    w.integer(date_word(d));
  }
}

// Two values, as for a date: the ISO time and null, or null and the packed word.
void time(BatchWriter& w, const PackedTime& t) {
  if (is_clock_time(t)) {
    char iso[8];
    w.text(std::string_view(iso, static_cast<std::size_t>(iso_time(iso, t) - iso)));
    w.null();
  } else {
    w.null();
    w.integer(time_word(t));
  }
}

// One value, null unless both parts are valid. The callers write the date and the time on their
// own as well, so a good half is not lost with a bad one.
void datetime(BatchWriter& w, const PackedDate& d, const PackedTime& t) {
  if (!is_calendar_date(d) || !is_clock_time(t)) {
    w.null();
    return;
  }
  // 10 characters of date, the 'T' and 8 of time.
  char iso[19];
  char* p = iso_date(iso, d);
  *p++ = 'T';
  p = iso_time(p, t);
  w.text(std::string_view(iso, static_cast<std::size_t>(p - iso)));
}

// A flag byte: the flag, and the byte where the flag does not give it back.
void flag(BatchWriter& w, bool value, std::uint8_t byte) {
  w.boolean(value);
  // A true flag stands for the byte 1, so a byte of 2 with the flag true is written out, while 1
  // is left null.
  if (byte == (value ? 1 : 0))
    w.null();
  else
    w.integer(byte);
}

// Only a view: the bytes must outlive its use.
std::string_view bytes_of(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The search row of the record written last.
void search_row(BatchWriter& w, std::int64_t data_set_id, std::string_view kind,
                const std::string_view* title, std::string_view text) {
  w.begin(Statement::search);
  // The id is not known here. The writer puts in the last one it gave out, so this row must come
  // before any other row that takes a new record id.
  w.tag(ValueTag::last_record_id);
  w.text(kind);
  w.integer(data_set_id);
  if (title != nullptr)
    w.text(*title);
  else
    w.null();
  w.text(text);
  w.end();
}

// What the printers share: the producer, the files of the data set, and
// the buffers.
struct RowPrinter {
  SetRows& rows;
  Texts& texts;

  // True once writing has failed for any data set, as the mark belongs to the whole database.
  bool stopped() const { return rows.failed(); }

  void partial_record(std::string_view file, const PartialRecord& partial) {
    BatchWriter& w = rows.row();
    w.begin(Statement::partial_record);
    w.integer(rows.data_set_id());
    w.text(file);
    w.integer(static_cast<std::int64_t>(partial.offset));
    w.blob(bytes_of(partial.bytes));
    w.end();
    rows.row_done();
  }

  // The search columns of a record's `title` (when it has one) and `text`,
  // the row's end, and the record's row of the full-text index.
  void end_searched(std::string_view kind, const std::string_view* title, std::string_view text) {
    // Expects the record's row to be still open, with just its search columns missing: the
    // title's, if the kind has titles, and then the text's. The record's row must be ended before
    // the search row begins.
    BatchWriter& w = rows.row();
    std::string_view title_form;
    if (title != nullptr)
      title_form = search_column(w, *title, texts.searched[0]);
    const std::string_view text_form = search_column(w, text, texts.searched[1]);
    w.end();
    search_row(w, rows.data_set_id(), kind, title != nullptr ? &title_form : nullptr, text_form);
    rows.row_done();
  }
};

struct NoteRows : RowPrinter {
  // The optional calls this printer takes from the walk: base_note_entry, unreached and
  // partial_record.
  static constexpr NoteHooks hooks{
      .base_note_entries = true, .unreached = true, .partial_records = true};

  void data_set(const NoteDataSet& notes) {
    BatchWriter& w = rows.row();
    w.begin(Statement::board);
    w.integer(rows.data_set_id());
    local_text(w, notes.name);
    local_text(w, notes.bbs_dir);
    local_text(w, notes.others_dir);
    // Neither view is kept, so both titles may use the same buffer.
    host_text(w, notes.display_name, notes.display_name_stored, texts.decoded[0]);
    host_text(w, notes.note_file_title, notes.note_file_title_stored, texts.decoded[0]);
    w.end();
    rows.row_done();
  }

  void base_note_entry(const BaseNoteEntry& entry, const BaseNoteEntryPlace& place) {
    BatchWriter& w = rows.row();
    w.begin(Statement::thread);
    // The writer numbers threads in the order of these rows, and a note finds its thread by adding
    // its entry to the first id. The rows must therefore come in entry order from 0, without gaps.
    w.tag(ValueTag::new_thread_id);
    w.integer(rows.data_set_id());
    w.integer(place.entry);
    w.integer(entry.base_record);
    w.blob(bytes_of(entry.other_bytes));
    w.boolean(place.head_read);
    w.end();
    rows.row_done();
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    write(note, &place, static_cast<std::uint64_t>(place.record_number), text);
  }

  // A note that no thread leads to has no place, only its record number.
  void unreached(const NoteRecord& note, std::uint64_t record_number,
                 std::span<const unsigned char> text) {
    write(note, nullptr, record_number, text);
  }

  // Writes both sorts of note. Without a `place`, the thread and the listing number are null and
  // the two flags false.
  void write(const NoteRecord& note, const NotePlace* place, std::uint64_t record_number,
             std::span<const unsigned char> text) {
    BatchWriter& w = rows.row();
    w.begin(Statement::note);
    w.tag(ValueTag::new_record_id);
    w.integer(rows.data_set_id());
    if (place != nullptr)
      w.thread_of(place->entry);
    else
      w.null();
    w.integer(static_cast<std::int64_t>(record_number));
    w.boolean(place != nullptr && place->thread_head);
    w.boolean(place != nullptr);
    if (place != nullptr && place->listing_number)
      w.integer(*place->listing_number);
    else
      w.null();
    // This view is used again at the end of the row, so the fields in between decode into
    // `scratch` and the body into the second buffer.
    const std::string_view title = counted(w, note.title, texts.decoded[0]);
    // These three calls write five values: the joined form, then two each for date and time.
    datetime(w, note.note_date, note.note_time);
    date(w, note.note_date);
    time(w, note.note_time);
    counted(w, note.author_id, texts.scratch);
    counted(w, note.author_name, texts.scratch);
    w.integer(note.text_offset);
    w.integer(note.text_length);
    w.integer(note.text_length_stored);
    counted(w, note.note_kind, texts.scratch);
    w.integer(note.response_count);
    w.integer(note.next_record);
    w.integer(note.note_number);
    flag(w, note.deleted, note.deleted_byte);
    flag(w, note.closed, note.closed_byte);
    flag(w, note.author_write_only, note.author_write_only_byte);
    // Passed as both text and stored, so the blob is written only where decoding was inexact.
    const std::string_view body = host_text(w, bytes_of(text), bytes_of(text), texts.decoded[1]);
    w.integer(static_cast<std::int64_t>(text.size()));
    end_searched("note", &title, body);
  }
};

struct LibraryRows : RowPrinter {
  static constexpr LibraryHooks hooks{.unlisted = true, .partial_records = true};

  void data_set(const LibraryDataSet& library) {
    BatchWriter& w = rows.row();
    w.begin(Statement::library);
    w.integer(rows.data_set_id());
    local_text(w, library.library_dir);
    w.end();
    rows.row_done();
  }

  void entry(const LibraryEntry& entry, const LibraryPlace& place, DescriptionStore& store) {
    BatchWriter& w = rows.row();
    w.begin(Statement::entry);
    w.tag(ValueTag::new_record_id);
    w.integer(rows.data_set_id());
    w.integer(place.record_number);
    w.boolean(place.listed);
    w.integer(entry.number);
    // The type is a single char, taken as a text of length 1.
    host_text(w, std::string_view(&entry.type, 1), std::string_view(&entry.type, 1), texts.scratch);
    counted(w, entry.filename, texts.scratch);
    date(w, entry.date);
    counted(w, entry.author_id, texts.scratch);
    counted(w, entry.author_name, texts.scratch);
    w.integer(entry.description_offset);
    w.integer(entry.description_length);
    // Kept in the first buffer until end_searched; the description below fills the second.
    const std::string_view desc = counted(w, entry.desc, texts.decoded[0]);
    w.integer(entry.access);
    counted(w, entry.kind, texts.scratch);
    w.integer(entry.file_size);
    datetime(w, entry.stamp_date, entry.stamp_time);
    date(w, entry.stamp_date);
    time(w, entry.stamp_time);
    // The description, read in pieces and decoded as it comes.
    std::string& description = texts.decoded[1];
    description.clear();
    // Whether the bytes are needed is known only after the last piece, so they are gathered from
    // the start.
    texts.stored.clear();
    PieceDecoder decoder(description);
    read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
      decoder.add(piece);
      texts.stored.append(bytes_of(piece));
      return true;
    });
    // Must come before the text is written: it may still add a character for a held lead byte.
    const bool exact = decoder.end();
    w.text(description);
    if (exact)
      w.null();
    else
      w.blob(texts.stored);
    w.integer(static_cast<std::int64_t>(texts.stored.size()));
    end_searched("entry", &desc, description);
  }
};

struct TalkRows : RowPrinter {
  static constexpr talk::TalkHooks hooks{.partial_records = true};

  void data_set(const talk::TalkDataSet& room) {
    BatchWriter& w = rows.row();
    w.begin(Statement::room);
    w.integer(rows.data_set_id());
    local_text(w, room.room);
    local_text(w, room.talk_dir);
    if (room.room_header != nullptr) {
      counted(w, room.room_header->room_title, texts.scratch);
      w.integer(room.line_count);
    } else {
      // Stands for the three values of `counted` and the line count.
      for (int i = 0; i < 4; ++i)
        w.null();
    }
    if (room.user_header != nullptr) {
      counted(w, room.user_header->room_label_in_record, texts.scratch);
    } else {
      // Stands for the three values of `counted`.
      for (int i = 0; i < 3; ++i)
        w.null();
    }
    w.end();
    rows.row_done();
  }

  void user(const talk::TalkUserRecord& user, const talk::TalkUserPlace& place) {
    BatchWriter& w = rows.row();
    w.begin(Statement::user);
    w.integer(rows.data_set_id());
    w.integer(place.record_number);
    counted(w, user.user_id, texts.scratch);
    // Not `counted`, as the name's count goes in whatever its size, not only when it exceeds the
    // slot.
    host_text(w, user.user_name.text(),
              std::string_view(user.user_name.bytes, user.user_name.stored), texts.scratch);
    w.integer(user.user_name_count);
    w.integer(user.user_flags);
    w.boolean(user.marks.s);
    w.boolean(user.marks.k);
    w.boolean(user.marks.l);
    w.end();
    rows.row_done();
  }

  // The walk's marks between users and lines; they give no rows.
  void users_end(std::int64_t) {}
  void lines_begin() {}

  void line(const talk::TalkLineRecord& line, std::int64_t record_number) {
    BatchWriter& w = rows.row();
    w.begin(Statement::line);
    w.tag(ValueTag::new_record_id);
    w.integer(rows.data_set_id());
    w.integer(record_number);
    counted(w, line.speaker_id, texts.scratch);
    datetime(w, line.line_date, line.line_time);
    date(w, line.line_date);
    time(w, line.line_time);
    const std::string_view text = counted(w, line.line_text, texts.decoded[0]);
    // Lines have no title: the record's row gets no title column, the search row a null.
    end_searched("line", nullptr, text);
  }
};

} // namespace

DataSetRun write_rows(SetRows& rows, const DataSet& set) {
  // One set of buffers per call, so two data sets written at the same time share none.
  auto texts = std::make_unique<Texts>();
  // Turns the run-time kind into a template argument, so that each branch is compiled with its own
  // printer and walk.
  return visit_kind(set.kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes) {
      // The inner braces fill the RowPrinter base.
      NoteRows printer{{rows, *texts}};
      return walk_note_file(set, WalkDepth::whole_threads, printer);
    } else if constexpr (Kind == DataSetKind::library) {
      LibraryRows printer{{rows, *texts}};
      return walk_library(set, Descriptions::read, printer);
    } else {
      TalkRows printer{{rows, *texts}};
      return talk::walk_talk_room(set, printer);
    }
  });
}

} // namespace zudezuv::db
