// The benchmark's file library: entries newest first in FILER.IDX, as the
// host keeps them, over a description store that grew at its end, so that
// each entry's description lies just before the previous entry's. About one
// entry in a hundred has number 0 and is passed over by the listings.
// Descriptions are 100 to 1,000 bytes of CR LF lines, or with short texts
// one or two lines of 8 to 80 bytes in all.
#include "bench/bench_data.h"
#include "fixture/library_fixture.h"

#include <vector>

namespace zudezuv::bench {
namespace {

constexpr std::uint64_t fields_stream = 2;
constexpr std::uint64_t description_stream = 3;

constexpr std::string_view kinds[] = {"LZH archive", "Text", "ZIP archive", "Picture", "Source"};
constexpr std::string_view authors[][2] = {
    {"SYSOP", "Board operator"}, {"TANAKA", "Taro Tanaka"}, {"MIKA", "Mika Sato"},
    {"KEN", "Ken Suzuki"},       {"YOSHI", "Yoshio Ito"},   {"HIRO", "Hiroshi Kato"},
};

// The fields of the entry uploaded `age`-th (0 the oldest), its description
// placement left to the caller.
fixture::LibraryRecordFields make_fields(int age, Style style, bool short_texts) {
  Random r = random_for(fields_stream, static_cast<std::uint64_t>(age));
  fixture::LibraryRecordFields f;
  f.number = static_cast<std::int16_t>(age % 97 == 13 ? 0 : 1 + age % 32'000);
  f.type = r.below(4) == 0 ? 'T' : 'B';
  f.filename = "F";
  f.filename += std::to_string(age);
  f.filename += f.type == 'T' ? ".TXT" : ".LZH";
  const int year = 1988 + age / 50'000 % 20, month = 1 + age / 4'000 % 12, day = 1 + age % 28;
  f.date = fixture::date_word(year, month, day);
  const auto& author = authors[r.below(std::size(authors))];
  f.author_id = author[0];
  f.author_name = person_name(r, style, author[1], 16);
  append_words(f.desc, r,
               static_cast<std::size_t>(short_texts ? r.between(4, 24) : r.between(20, 68)), style);
  f.access = static_cast<std::int16_t>(r.below(2'000));
  f.kind = kinds[r.below(std::size(kinds))];
  f.size = r.below(2'000'000);
  f.stamp_time = fixture::time_word(r.between(0, 23), r.between(0, 59), 2 * r.between(0, 29));
  f.stamp_date = f.date;
  return f;
}

} // namespace

void write_library(const std::filesystem::path& root, const Scale& scale) {
  if (scale.library_entries == 0)
    return;
  const std::filesystem::path dir = root / library_dir;
  const auto count = static_cast<std::size_t>(scale.library_entries);

  // The store, oldest description first.
  std::vector<std::uint32_t> offsets(count), lengths(count);
  {
    ChunkWriter store(dir / "FILER.CMP");
    std::string description;
    for (std::size_t age = 0; age < count; ++age) {
      Random r = random_for(description_stream, age);
      description.clear();
      if (scale.short_texts)
        append_lines(description, r, static_cast<std::size_t>(r.between(8, 60)), 8, 40,
                     scale.style);
      else
        append_lines(description, r, static_cast<std::size_t>(r.between(100, 1'000)), 8, 76,
                     scale.style);
      offsets[age] = static_cast<std::uint32_t>(store.size());
      lengths[age] = static_cast<std::uint32_t>(description.size());
      store.append(description);
    }
    store.finish();
  }

  // The index, newest entry first.
  ChunkWriter index(dir / "FILER.IDX");
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t age = count - 1 - i;
    fixture::LibraryRecordFields f =
        make_fields(static_cast<int>(age), scale.style, scale.short_texts);
    f.description_offset = offsets[age];
    f.description_length = lengths[age];
    index.append(fixture::library_record(f).bytes);
  }
  index.finish();
}

} // namespace zudezuv::bench
