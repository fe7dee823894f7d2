// Writes the seed corpus of every fuzz target, one directory per target
// below the directory given, from the project's own fixture builders.
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zudezuv;
namespace fs = std::filesystem;

void write_seeds(const fs::path& dir, const std::vector<std::string>& seeds) {
  fs::create_directories(dir);
  for (std::size_t i = 0; i < seeds.size(); ++i)
    fixture::write_file(dir / ("seed-" + std::to_string(i)), seeds[i]);
}

// The first byte is the line buffer's capacity less one.
std::vector<std::string> text_helper_seeds() {
  return {
      "\xFF"
      "AB\r\nDE\r\n",
      "\x03"
      "A\rB\r\nA\nB\r\n\r\r\n",
      std::string("\x10"
                  "A\0B\r\n\r\nC",
                  9),
      "\x00"
      "AB\r",
      "\x04"
      "\x05HELLOWORLD\r\n\x1A",
  };
}

using Files = std::vector<std::optional<std::string>>;
using fixture::Note;

// A data set as one input: its files as slices, then the control bytes.
std::string seed(Files files, std::string controls = "") {
  files.emplace_back(std::move(controls));
  return fuzz::join_slices(files);
}

// Three threads: responses, a deleted base note with a response, a closed
// and author-write-only one, texts with a lone CR, a lone LF, a 0x1A and a NUL.
fixture::NoteFileBytes well_formed_notes() {
  return fixture::lay_out_threads({
      {{{.title = "Welcome",
         .year = 1996,
         .month = 4,
         .day = 1,
         .hours = 13,
         .minutes = 5,
         .author_id = "SYSOP",
         .author_name = "Sysop",
         .response_count = 2},
        "Hello.\r\n\r\nSecond line\r\n"},
       {{.title = "Re: Welcome", .author_id = "KIV00012", .kind = "Res", .note_number = 1},
        "A\rB\nC"},
       {{.title = "Re: Re", .author_id = "KIV00013", .kind = "Res", .note_number = 2},
        std::string("x\x1Ay\0z\r\n", 8)}},
      {{{.title = "Gone", .kind = "Bas", .response_count = 1, .note_number = 1, .deleted = 1},
        "never"},
       {{.title = "Orphan", .kind = "Res", .note_number = 1}, "still here\r\n"}},
      {{{.title = "Rules",
         .hours = 0,
         .kind = "Bas",
         .note_number = 2,
         .closed = 1,
         .author_write_only = 1},
        "1. Be kind.\r\n"},
       {{.title = "Odd", .kind = "bas", .note_number = 7}, "third kind"}},
  });
}

std::vector<std::string> note_seeds() {
  const fixture::NoteFileBytes good = well_formed_notes();
  const std::string title = "Board\r\n";
  const std::string alias = "Other\r\nX\r\nDisplay\r\nN\r\n";
  auto set = [&](const fixture::NoteFileBytes& f, std::string controls = "") {
    return seed({f.bas, f.idx, f.cmp, title, alias}, std::move(controls));
  };
  std::vector<std::string> seeds = {set(good)};

  // Links: a loop back into the thread (C leads back to B), a record past
  // the end, negative ones.
  seeds.push_back(
      set(fixture::lay_out_notes({{{.title = "A", .kind = "Bas", .next_record = 1}, "a"},
                                  {{.title = "B", .kind = "Res", .next_record = 2}, "b"},
                                  {{.title = "C", .kind = "Res", .next_record = 1}, "c"},
                                  {{.title = "D", .kind = "Res", .next_record = -3}, "d"}},
                                 {0, -1, 99, 3, 32767, -32768})));

  // Count bytes of 255 in every counted field, flags of 0xFF.
  fixture::NoteFileBytes counts = good;
  for (std::size_t at = 0; at + 105 <= counts.idx.size(); at += 105)
    for (std::size_t field : {0, 45, 54, 79, 97, 98, 99})
      counts.idx[at + field] = '\xFF';
  seeds.push_back(set(counts));

  // A text past the end of the note text file, one that runs past it, one
  // of the largest length, and a short last record.
  fixture::NoteFileBytes texts = fixture::lay_out_notes(
      {{{.title = "Past", .kind = "Bas", .text_offset = 0xFFFFFFF0u, .text_length = 10}, ""},
       {{.title = "Over", .kind = "Bas", .text_offset = 2, .text_length = 0x1FFFF}, ""},
       {{.title = "Short", .kind = "Bas"}, "text"}},
      {0, 1, 2});
  texts.cmp = "AB\r\nCD\r";
  texts.idx.resize(texts.idx.size() - 1);
  seeds.push_back(set(texts, "\x50")); // the text file repeated to 80 KiB

  // Files missing or empty; alias lines and a title longer than 255 bytes.
  seeds.push_back(seed({std::nullopt, good.idx, good.cmp, std::nullopt, std::nullopt}));
  seeds.push_back(seed({good.bas, std::nullopt, std::nullopt, "", ""}));
  seeds.push_back(seed({good.bas, good.idx, good.cmp, std::string(300, 'T') + "\r\n",
                        std::string(300, 'D') + "\r\nn\r\n"}));
  return seeds;
}

std::vector<std::string> library_seeds() {
  const fixture::LibraryFiles good = fixture::lay_out_library({
      {.number = 7,
       .type = 'B',
       .filename = "GAME.LZH",
       .date = fixture::date_word(1995, 3, 4),
       .author_id = "KIV00012",
       .author_name = "Hanako",
       .desc = "A puzzle game",
       .access = 12,
       .kind = "LZH",
       .size = 70000,
       .stamp_time = fixture::time_word(21, 5, 58),
       .stamp_date = fixture::date_word(1995, 3, 3),
       .description = "Line one\r\nLine two\r\n"},
      {.number = 0, .filename = "GONE.TXT", .description = "deleted\r\n"},
      {.number = -3, .type = 'T', .filename = "README.TXT", .description = "A\rB\nC\r"},
  });
  std::vector<std::string> seeds = {seed({good.index, good.store})};

  fixture::LibraryFiles counts = good;
  for (std::size_t at = 0; at + 179 <= counts.index.size(); at += 179)
    for (std::size_t field : {3, 48, 57, 82, 153})
      counts.index[at + field] = '\xFF';
  seeds.push_back(seed({counts.index, counts.store}));

  // Descriptions past the end of FILER.CMP, running past it, and one that
  // is read backwards; a partial last record.
  std::string index = fixture::join({
      fixture::library_record(
          {.number = 1, .description_offset = 0xFFFFFFF0u, .description_length = 100}),
      fixture::library_record(
          {.number = 2, .description_offset = 3, .description_length = 0xFFFFFFFFu}),
      fixture::library_record(
          {.number = 3, .description_offset = 70000, .description_length = 300}),
      fixture::library_record({.number = 4, .description_offset = 65530, .description_length = 12}),
      fixture::library_record({.number = 5, .description_offset = 10, .description_length = 5}),
  });
  seeds.push_back(
      seed({index + "partial", std::string("AB\r\nCD\r\n\x1A\0EF", 12)}, std::string("\0\xFF", 2)));
  seeds.push_back(seed({good.index, std::nullopt}));
  seeds.push_back(seed({std::nullopt, good.store}));
  seeds.push_back(seed({good.index, good.store}, "\x90")); // FILER.IDX past 64 KiB
  return seeds;
}

std::vector<std::string> talk_seeds() {
  const fixture::Moment when{2000, 10, 18, 15, 17, 56};
  const std::vector<fixture::TalkLine> lines = {
      {"alice", when, "Hello"}, {"bob", when, "Hi\rthere\n"}, {"", when, ""}};
  const std::vector<fixture::TalkUser> users = {
      {"alice", "Alice", 0x07}, {"bob", "Bob", 0x00}, {"abcdefghijkl", "ABCDEFGHIJKLMNOP", 0x05}};
  const std::string line_file = fixture::talk_line_file("Lobby", lines);
  const std::string user_file = fixture::talk_user_file("lab", users);
  std::vector<std::string> seeds = {seed({line_file, user_file})};

  std::string counts_lines = line_file, counts_users = user_file;
  for (std::size_t at = 0; at + 94 <= counts_lines.size(); at += 94)
    counts_lines[at] = counts_lines[at + 13] = '\xFF';
  for (std::size_t at = 0; at + 31 <= counts_users.size(); at += 31)
    counts_users[at] = counts_users[at + 13] = '\xFF';
  seeds.push_back(seed({counts_lines, counts_users}));

  seeds.push_back(seed({line_file + "partial", user_file.substr(0, user_file.size() - 1)}));
  seeds.push_back(seed({line_file, std::nullopt}));
  seeds.push_back(seed({line_file.substr(0, 93), user_file}));
  seeds.push_back(seed({fixture::talk_line_file("Empty", {}), fixture::talk_user_file("x", {})}));
  seeds.push_back(seed({line_file, user_file}, "\x90\x90")); // both past 64 KiB
  return seeds;
}

// Code page 932 text with every kind of character, bad bytes and line end,
// at a few places before the buffer's edge.
std::vector<std::string> utf8_seeds() {
  const std::string text = "ASCII \x5C\x7E \x93\xFA\x96\x7B \xB1\xDD \x87\x40\xED\x40\xFA\x40"
                           "\xF0\x40 \x80\xA0\x81\x20\x85\x40 a\r\nb\rc\r\r\n\x82";
  std::vector<std::string> seeds;
  for (char before : {'\0', '\1', '\2', '\7', '\x20'})
    seeds.push_back(std::string{before, '\0'} + text);
  return seeds;
}

// The seeds of the three data sets side by side, one export seed from the
// i-th of each (the shorter lists start again), and one of texts that do
// not come back through CP932 in every field.
std::vector<std::string> export_seeds() {
  const std::vector<std::string> notes = note_seeds(), library = library_seeds(),
                                 talk = talk_seeds();
  std::vector<std::string> seeds;
  const std::size_t count = std::max({notes.size(), library.size(), talk.size()});
  for (std::size_t i = 0; i < count; ++i) {
    Files files;
    auto take = [&](const std::string& seed, std::size_t slices) {
      const auto taken = fuzz::split_slices(reinterpret_cast<const std::uint8_t*>(seed.data()),
                                            seed.size(), slices + 1);
      for (std::size_t k = 0; k < slices; ++k)
        files.push_back(taken[k] ? std::optional<std::string>(*taken[k]) : std::nullopt);
    };
    take(notes[i % notes.size()], 5);
    take(library[i % library.size()], 2);
    take(talk[i % talk.size()], 2);
    seeds.push_back(seed(files, i == 0 ? std::string("\x41") : std::string()));
  }

  const std::string hard = "\x87\x90\xED\x40\xEE\xE0\xFA\x4A\xF0\x40\x80\xA0\x81\x7F\x82";
  const fixture::NoteFileBytes hard_notes = fixture::lay_out_threads(
      {{{{.title = hard, .author_id = "\xED\x40", .author_name = hard.substr(0, 16)}, hard},
        {{.title = hard, .kind = "Res", .note_number = 1}, hard + "\r\n" + hard}}});
  const fixture::LibraryFiles hard_library = fixture::lay_out_library(
      {{.number = 1, .type = '\x81', .filename = hard, .desc = hard, .description = hard}});
  const std::string hard_name = hard.substr(0, 16); // outlives the views below
  const std::vector<fixture::TalkLine> lines = {{"\xED\x40", {1999, 1, 1, 0, 0, 0}, hard}};
  const std::vector<fixture::TalkUser> users = {{"\xFA\x4A", hard_name, 0x07}};
  seeds.push_back(seed({hard_notes.bas, hard_notes.idx, hard_notes.cmp, hard + "\r\n", "X\r\nn\r\n",
                        hard_library.index, hard_library.store,
                        fixture::talk_line_file(hard, lines), fixture::talk_user_file(hard, users)},
                       "\x40"));
  return seeds;
}

// The files of the export's seeds, and a file in the library's directory:
// one that an entry names in another case, and one with a name that needs
// escaping.
std::vector<std::string> site_seeds() {
  std::vector<std::string> seeds;
  std::size_t i = 0;
  for (const std::string& both : export_seeds()) {
    const auto taken =
        fuzz::split_slices(reinterpret_cast<const std::uint8_t*>(both.data()), both.size(), 10);
    Files files;
    for (std::size_t k = 0; k < 9; ++k)
      files.push_back(taken[k] ? std::optional<std::string>(*taken[k]) : std::nullopt);
    files.emplace_back(i++ % 2 == 0 ? "readme.txt" : "a%2F<b>\x82\xA0\"#.lzh");
    files.emplace_back("bytes of the file");
    seeds.push_back(fuzz::join_slices(files));
  }
  const fixture::LibraryFiles library = fixture::lay_out_library(
      {{.number = 1, .filename = "a%2F<b>#.lzh", .size = 3, .description = "<x>"},
       {.number = 2, .filename = "..", .size = 3},
       {.number = 3, .filename = "../../n.BAS", .size = 3}});
  seeds.push_back(fuzz::join_slices({std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, library.index, library.store, std::nullopt,
                                     std::nullopt, "a%2F<b>#.lzh", "abc"}));
  return seeds;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  fs::path root = argv[1];
  write_seeds(root / "fuzz_text_helpers", text_helper_seeds());
  write_seeds(root / "fuzz_notes", note_seeds());
  write_seeds(root / "fuzz_library", library_seeds());
  write_seeds(root / "fuzz_talk", talk_seeds());
  write_seeds(root / "fuzz_utf8", utf8_seeds());
  write_seeds(root / "fuzz_export", export_seeds());
  write_seeds(root / "fuzz_site", site_seeds());
  // Kana of both widths with their marks, full-width letters, marks of
  // several classes after starters, Hangul, and bytes of no character.
  write_seeds(root / "fuzz_search",
              {"", "plain ASCII", "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7", // half-width ｶﾞｷ
               "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF",                    // データ
               "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91",                    // full-width AB1
               "a\xCC\xA3\xCC\x81o\xCC\x81\xCC\xA3",                      // marks to reorder
               "\xE3\x84\xB1\xE3\x85\x8F\xE1\x86\xA8",                    // jamo to compose
               "\xE3\x88\xB1 \xE2\x91\xA0",                               // ㈱ ①
               "\xFF\xE3\x81 \xF0\x9F"});
  return 0;
}
