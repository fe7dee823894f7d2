// Fuzzes zudezuv-json's exports against zudezuv's listings. The input holds
// every file of a note file set, a library and a talk room (each possibly
// absent) and a slice of control bytes; for each of the six switches the
// export is taken in memory, every line of it must parse as one strict
// JSON object, and the listing rebuilt from those lines alone must be the
// listing zudezuv prints, byte for byte. The note exports must also give
// back the base-note table whole, and /BA every whole record of the note
// index. Each export is taken the portable way and each faster way that
// the processor runs, which must give the same bytes.
#include "common/diagnostics.h"
#include "fixture/listing_rebuild.h"
#include "fuzz_support.h"
#include "kinds/format_table.h"
#include "viewers/library_viewer.h"
#include "viewers/note_viewer.h"
#include "viewers/talk_viewer.h"

#include "json/json_values.h"
#include "json/library_export.h"
#include "json/note_export.h"
#include "json/talk_export.h"
#include <cstdint>
#include <exception>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zudezuv;

enum Slice {
  bas,
  idx,
  cmp,
  msg,
  alias,
  filer_idx,
  filer_cmp,
  line_file,
  user_file,
  controls,
  slice_count
};

const std::vector<std::string> names = {"n.BAS",     "n.IDX",     "n.CMP",  "n.MSG", "ALIAS.BBS",
                                        "FILER.IDX", "FILER.CMP", "R1.IDX", "R1.USR"};

// What `write` writes to an Output with the given line ends.
template <typename Write>
std::string captured(Write write, LineEnds ends) {
  static Output out; // large buffer: not on the stack
  std::string memory;
  attach_memory(out, memory, ends);
  write(out);
  flush(out);
  return memory;
}

NoteListing note_listing(std::string_view switch_word) {
  return switch_word == "/BI" ? NoteListing::index : NoteListing::whole;
}

LibraryForm library_form(std::string_view switch_word) {
  return switch_word == "/FI" ? LibraryForm::dir : LibraryForm::browse;
}

talk::TalkForm talk_form(std::string_view switch_word) {
  return switch_word == "/TI" ? talk::TalkForm::text_only : talk::TalkForm::full;
}

void check_switch(const std::string& switch_word,
                  const std::vector<std::optional<std::string>>& files) {
  const std::string& dir = fuzz::private_dir();
  // Each run its own record of the files tried, as each process has.
  begin_run("zudezuv-json");
  const std::string listing = captured(
      [&](Output& out) {
        if (switch_word == "/BA" || switch_word == "/BI")
          show_note_file(out, make_data_set(DataSetKind::notes, "n", dir, dir),
                         note_listing(switch_word));
        else if (switch_word == "/FA" || switch_word == "/FI")
          show_file_library(out, make_data_set(DataSetKind::library, {}, dir),
                            library_form(switch_word));
        else
          show_talk_room(out, make_data_set(DataSetKind::talk, "1", dir), talk_form(switch_word));
      },
      LineEnds::crlf);
  const auto export_with = [&](VectorPath path) {
    json::use_export_path(path);
    return captured(
        [&](Output& out) {
          if (switch_word == "/BA" || switch_word == "/BI")
            json::export_note_file(out, make_data_set(DataSetKind::notes, "n", dir, dir),
                                   note_listing(switch_word));
          else if (switch_word == "/FA" || switch_word == "/FI")
            json::export_file_library(out, make_data_set(DataSetKind::library, {}, dir),
                                      library_form(switch_word));
          else
            json::export_talk_room(out, make_data_set(DataSetKind::talk, "1", dir),
                                   talk_form(switch_word));
        },
        LineEnds::lf);
  };
  // The portable way, and each faster way that this processor runs, which
  // must give the same bytes.
  const std::string exported = export_with(VectorPath::portable);
  for (const VectorPath path : {VectorPath::sse2, VectorPath::avx512}) {
    if (runs(path))
      fuzz::require_same(export_with(path), exported,
                         (switch_word + " exported the same every way").c_str());
  }
  std::string rebuilt;
  std::string table;
  std::vector<nlohmann::json> objects;
  try {
    objects = fixture::parse_export(exported);
    rebuilt = fixture::rebuild_listing(switch_word, objects);
    if (switch_word == "/BA" || switch_word == "/BI")
      table = fixture::rebuild_base_note_table(objects);
  } catch (const std::exception& e) {
    fuzz::require(false, (switch_word + " export not rebuilt: " + e.what()).c_str());
  }
  fuzz::require_same(rebuilt, listing, (switch_word + " rebuilt from its export").c_str());
  if (switch_word == "/BA" || switch_word == "/BI")
    fuzz::require_same(table, files[bas].value_or(""),
                       (switch_word + " base-note table rebuilt from its export").c_str());
  if (switch_word == "/BA") {
    std::vector<std::uint64_t> every_record(files[idx].value_or("").size() / 105);
    std::iota(every_record.begin(), every_record.end(), 0);
    fuzz::require(fixture::note_records_exported(objects) == every_record,
                  "/BA exports every whole record of the note index");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto slices = fuzz::split_slices(data, size, slice_count);
  std::vector<std::optional<std::string>> files(controls);
  for (int i = bas; i < controls; ++i)
    if (slices[i])
      files[i] = std::string(*slices[i]);
  // Control byte 0: make the note text file and FILER.CMP at least that many
  // KiB long by repeating them, so that texts and descriptions cross the
  // 64 KiB edges of their reads.
  for (int i : {cmp, filer_cmp})
    if (files[i])
      files[i] = fuzz::repeated(*files[i], fuzz::control(slices[controls], 0) * 1024);
  fuzz::place_files(names, fuzz::views(files));
  for (const char* switch_word : {"/BA", "/BI", "/FA", "/FI", "/TA", "/TI"})
    check_switch(switch_word, files);
  return 0;
}
