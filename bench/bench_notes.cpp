// The benchmark's note file set BENCH: threads of a base note and one
// response, laid out one after the other in the note index (records 2t and
// 2t + 1 for thread t) with their texts side by side in the note text file,
// and a base-note table that lists each thread once, in order. Texts are 2
// to 6 KB of CR LF lines.
#include "bench/bench_data.h"
#include "fixture/notes_fixture.h"

namespace zudezuv::bench {
namespace {

constexpr std::uint64_t note_stream = 1;

constexpr std::string_view authors[][2] = {
    {"SYSOP", "Board operator"}, {"TANAKA", "Taro Tanaka"}, {"MIKA", "Mika Sato"},
    {"KEN", "Ken Suzuki"},       {"YOSHI", "Yoshio Ito"},   {"NAKA", "Naoko Nakamura"},
    {"HIRO", "Hiroshi Kato"},    {"AKI", "Akiko Watanabe"},
};

fixture::Note make_note(int thread, int position, Style style) {
  Random r = random_for(note_stream, static_cast<std::uint64_t>(thread) * notes_per_thread +
                                         static_cast<std::uint64_t>(position));
  fixture::Note note;
  fixture::NoteFields& fields = note.record;
  const auto& author = authors[r.below(std::size(authors))];
  fields.author_id = author[0];
  fields.author_name = person_name(r, style, author[1], 16);
  fields.year = 1988 + thread / 400 % 20;
  fields.month = 1 + thread / 32 % 12;
  fields.day = 1 + thread % 28;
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
    fields.response_count = notes_per_thread - 1;
    fields.closed = thread % 16 == 5;
    fields.author_write_only = thread % 16 == 9;
  } else {
    fields.kind = "Res";
    fields.note_number = position;
    fields.deleted = thread % 32 == 7;
  }
  append_lines(note.text, r, static_cast<std::size_t>(r.between(2048, 6144)), 8, 76, style);
  return note;
}

} // namespace

void write_notes(const std::filesystem::path& root, const Scale& scale) {
  const std::string name(note_file_name);
  const std::filesystem::path bbs = root / bbs_dir;
  ChunkWriter index(bbs / (name + ".IDX"));
  ChunkWriter texts(bbs / (name + ".CMP"));
  for (int thread = 0; thread < scale.note_threads; ++thread) {
    for (int position = 0; position < notes_per_thread; ++position) {
      fixture::Note note = make_note(thread, position, scale.style);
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
  for (int thread = 0; thread < scale.note_threads; ++thread)
    base_notes.append(fixture::base_note_entry(thread * notes_per_thread).bytes);
  base_notes.finish();

  ChunkWriter title(bbs / (name + ".MSG"));
  title.append(fixture::crlf_lines({"Benchmark board: threads of two notes"}));
  title.finish();
  ChunkWriter aliases(root / others_dir / "ALIAS.BBS");
  aliases.append(
      fixture::crlf_lines({"General chat", "CHAT", "Benchmark", name, "Files", "FILES"}));
  aliases.finish();
}

} // namespace zudezuv::bench
