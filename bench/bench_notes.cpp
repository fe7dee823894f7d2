// The benchmark's note file set BENCH, in one of three layouts (see Board):
// threads of a base note and one response laid out one after the other in
// the note index (records 2t and 2t + 1 for thread t), with their texts side
// by side in the note text file and a base-note table that lists each thread
// once, in order; or a board that grew for years, its threads' notes spread
// through both files; or that same board in order.
#include "bench/bench_data.h"
#include "fixture/notes_fixture.h"

#include <algorithm>
#include <vector>

namespace zudezuv::bench {
namespace {

constexpr std::uint64_t note_stream = 1;
constexpr std::uint64_t layout_stream = 5;

constexpr std::string_view authors[][2] = {
    {"SYSOP", "Board operator"}, {"TANAKA", "Taro Tanaka"}, {"MIKA", "Mika Sato"},
    {"KEN", "Ken Suzuki"},       {"YOSHI", "Yoshio Ito"},   {"NAKA", "Naoko Nakamura"},
    {"HIRO", "Hiroshi Kato"},    {"AKI", "Akiko Watanabe"},
};

// Note `position` (0: the base note) of thread `thread`: its author, title,
// flags and text, from `r`; its date, time, links and whether it is
// deleted are the caller's.
fixture::Note make_note(Random& r, int thread, int position, int responses, Style style,
                        std::size_t shortest_text, std::size_t longest_text) {
  fixture::Note note;
  fixture::NoteFields& fields = note.record;
  const auto& author = authors[r.below(std::size(authors))];
  fields.author_id = author[0];
  fields.author_name = person_name(r, style, author[1], 16);
  fields.hours = r.between(0, 23);
  fields.minutes = r.between(0, 59);
  fields.seconds = 2 * r.between(0, 29);
  fields.title = position == 0 ? "Thread " : "Re: thread ";
  fields.title += std::to_string(thread);
  fields.title += ' ';
  append_words(fields.title, r, 40 - fields.title.size() - r.below(12), style);
  if (position == 0) {
    fields.kind = "Bas";
    fields.note_number = thread;
    fields.response_count = responses;
    fields.closed = thread % 16 == 5;
    fields.author_write_only = thread % 16 == 9;
  } else {
    fields.kind = "Res";
    fields.note_number = position;
  }
  append_lines(note.text, r,
               static_cast<std::size_t>(
                   r.between(static_cast<int>(shortest_text), static_cast<int>(longest_text))),
               8, 76, style);
  return note;
}

fixture::Note pair_note(int thread, int position, Style style) {
  Random r = random_for(note_stream, static_cast<std::uint64_t>(thread) * notes_per_thread +
                                         static_cast<std::uint64_t>(position));
  fixture::Note note = make_note(r, thread, position, notes_per_thread - 1, style, 2048, 6144);
  note.record.year = 1988 + thread / 400 % 20;
  note.record.month = 1 + thread / 32 % 12;
  note.record.day = 1 + thread % 28;
  note.record.deleted = position != 0 && thread % 32 == 7;
  return note;
}

void write_titles(const std::filesystem::path& root, std::string_view title) {
  const std::string name(note_file_name);
  ChunkWriter title_file(root / bbs_dir / (name + ".MSG"));
  title_file.append(fixture::crlf_lines({std::string(title)}));
  title_file.finish();
  ChunkWriter aliases(root / others_dir / "ALIAS.BBS");
  aliases.append(
      fixture::crlf_lines({"General chat", "CHAT", "Benchmark", name, "Files", "FILES"}));
  aliases.finish();
}

void write_pairs(const std::filesystem::path& root, const Scale& scale) {
  const std::string name(note_file_name);
  const std::filesystem::path bbs = root / bbs_dir;
  ChunkWriter index(bbs / (name + ".IDX"));
  ChunkWriter texts(bbs / (name + ".CMP"));
  for (int thread = 0; thread < scale.notes; ++thread) {
    for (int position = 0; position < notes_per_thread; ++position) {
      fixture::Note note = pair_note(thread, position, scale.style);
      const int record = thread * notes_per_thread + position;
      note.record.next_record = position + 1 < notes_per_thread ? record + 1 : 0;
      note.record.text_offset = static_cast<std::uint32_t>(texts.size());
      note.record.text_length = static_cast<std::uint32_t>(note.text.size());
      index.append(fixture::note_record(note.record).bytes);
      texts.append(note.text);
    }
  }
  index.finish();
  texts.finish();

  ChunkWriter base_notes(bbs / (name + ".BAS"));
  for (int thread = 0; thread < scale.notes; ++thread)
    base_notes.append(fixture::base_note_entry(thread * notes_per_thread).bytes);
  base_notes.finish();
  write_titles(root, "Benchmark board: threads of two notes");
}

// A board that grew for years, as threads of notes in the order they were
// begun and the moment each note was written, in seconds from 1 January
// 1990. Made from the layout stream alone, so that the scattered board and
// the board in order hold the same notes.
struct GrownBoard {
  struct Posting {
    int thread;
    int position;
    std::int64_t time;
  };
  std::vector<std::vector<std::int64_t>> threads; // each note's moment, in thread order
  std::vector<int> listed;                        // the threads in base-note table order
};

constexpr std::int64_t day_seconds = 86'400;
constexpr int board_days = 8 * 365 + 2; // 1990 to 1997

GrownBoard grow_board(int notes) {
  Random r = random_for(layout_stream, 0);
  GrownBoard board;
  // A few threads of hundreds of notes, begun at random among the others,
  // which hold one to a few dozen.
  std::vector<int> sizes;
  int left = notes;
  while (left > 0) {
    int size = 1 + (r.below(4) == 0 ? r.between(4, 30) : r.between(0, 5));
    if (r.below(600) == 0)
      size = r.between(200, 600);
    size = std::min(size, left);
    sizes.push_back(size);
    left -= size;
  }
  const auto count = static_cast<std::int64_t>(sizes.size());
  const std::int64_t span = board_days * day_seconds;
  for (std::int64_t t = 0; t < count; ++t) {
    std::vector<std::int64_t> moments;
    std::int64_t at = t * span / count + r.below(3'600);
    const int size = sizes[static_cast<std::size_t>(t)];
    // A thread of hundreds lives on to the board's last years; the others a
    // few days to a few weeks.
    const std::int64_t gap = size > 100 ? (span - at) / size : 3 * day_seconds;
    for (int position = 0; position < size; ++position) {
      moments.push_back(at);
      at += 60 + static_cast<std::int64_t>(r.below(static_cast<std::uint32_t>(2 * gap)));
    }
    board.threads.push_back(std::move(moments));
  }
  board.listed.resize(sizes.size());
  for (std::size_t t = 0; t < board.listed.size(); ++t)
    board.listed[t] = static_cast<int>(t);
  for (std::size_t t = board.listed.size(); t > 1; --t)
    std::swap(board.listed[t - 1], board.listed[r.below(static_cast<std::uint32_t>(t))]);
  return board;
}

fixture::Note grown_note(const GrownBoard& board, int thread, int position, Style style) {
  const std::vector<std::int64_t>& moments = board.threads[static_cast<std::size_t>(thread)];
  Random r = random_for(note_stream, static_cast<std::uint64_t>(thread) << 16 |
                                         static_cast<std::uint64_t>(position));
  fixture::Note note = make_note(r, thread, position, static_cast<int>(moments.size()) - 1, style,
                                 position == 0 ? 1024 : 256, position == 0 ? 6144 : 3072);
  const std::int64_t moment = moments[static_cast<std::size_t>(position)];
  const CivilDate date = civil_date(static_cast<int>(moment / day_seconds));
  note.record.year = date.year;
  note.record.month = date.month;
  note.record.day = date.day;
  note.record.hours = static_cast<int>(moment % day_seconds / 3'600);
  note.record.minutes = static_cast<int>(moment % 3'600 / 60);
  note.record.seconds = static_cast<int>(moment % 60 / 2 * 2);
  note.record.deleted = position != 0 && (thread + position) % 32 == 7;
  return note;
}

void write_grown(const std::filesystem::path& root, const Scale& scale) {
  const GrownBoard board = grow_board(scale.notes);
  const bool scattered = scale.board == Board::scattered;
  // Each note's record number, and the order in which the texts are
  // written: in the order the notes were written (scattered), or thread
  // after thread in listing order.
  std::vector<GrownBoard::Posting> postings;
  for (const int thread : board.listed) {
    const std::vector<std::int64_t>& moments = board.threads[static_cast<std::size_t>(thread)];
    for (int position = 0; position < static_cast<int>(moments.size()); ++position)
      postings.push_back({thread, position, moments[static_cast<std::size_t>(position)]});
  }
  if (scattered)
    std::stable_sort(postings.begin(), postings.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  std::vector<int> record_of(postings.size());
  for (std::size_t i = 0; i < record_of.size(); ++i)
    record_of[i] = static_cast<int>(i);
  if (scattered) {
    Random r = random_for(layout_stream, 1);
    for (std::size_t i = record_of.size(); i > 1; --i)
      std::swap(record_of[i - 1], record_of[r.below(static_cast<std::uint32_t>(i))]);
    // A next_record of 0 ends a thread: record 0 can only be a thread's
    // head, and goes to the first note written.
    std::swap(record_of[0], *std::find(record_of.begin(), record_of.end(), 0));
  }
  // The record of each thread's notes, to link them.
  std::vector<std::vector<int>> records(board.threads.size());
  for (std::size_t t = 0; t < records.size(); ++t)
    records[t].resize(board.threads[t].size());
  for (std::size_t i = 0; i < postings.size(); ++i)
    records[static_cast<std::size_t>(postings[i].thread)]
           [static_cast<std::size_t>(postings[i].position)] = record_of[i];

  const std::string name(note_file_name);
  const std::filesystem::path bbs = root / bbs_dir;
  const std::size_t record_size = fixture::note_record({}).bytes.size();
  std::string index(postings.size() * record_size, '\0');
  ChunkWriter texts(bbs / (name + ".CMP"));
  for (std::size_t i = 0; i < postings.size(); ++i) {
    const auto [thread, position, time] = postings[i];
    fixture::Note note = grown_note(board, thread, position, scale.style);
    const std::vector<int>& thread_records = records[static_cast<std::size_t>(thread)];
    const auto next = static_cast<std::size_t>(position) + 1;
    note.record.next_record = next < thread_records.size() ? thread_records[next] : 0;
    note.record.text_offset = static_cast<std::uint32_t>(texts.size());
    note.record.text_length = static_cast<std::uint32_t>(note.text.size());
    const std::string bytes = fixture::note_record(note.record).bytes;
    index.replace(static_cast<std::size_t>(record_of[i]) * record_size, record_size, bytes);
    texts.append(note.text);
  }
  texts.finish();
  ChunkWriter index_file(bbs / (name + ".IDX"));
  index_file.append(index);
  index_file.finish();

  ChunkWriter base_notes(bbs / (name + ".BAS"));
  for (const int thread : board.listed)
    base_notes.append(fixture::base_note_entry(records[static_cast<std::size_t>(thread)][0]).bytes);
  base_notes.finish();
  write_titles(root, "Benchmark board: eight years of threads");
}

} // namespace

void write_notes(const std::filesystem::path& root, const Scale& scale) {
  switch (scale.board) {
  case Board::none:
    return;
  case Board::pairs:
    write_pairs(root, scale);
    return;
  case Board::scattered:
  case Board::gathered:
    write_grown(root, scale);
    return;
  }
}

} // namespace zudezuv::bench
