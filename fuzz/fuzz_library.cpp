// Fuzzes the file library listings /FI and /FA. The input holds FILER.IDX
// and FILER.CMP (each possibly absent) and a slice of control bytes that can
// make either file larger than one read buffer by repeating it; both
// listings are checked byte for byte against a plain reading of their rules
// written here with printf, each must come out the same when run again, and
// /FI must not change when FILER.CMP is taken away.
#include "fuzz_support.h"
#include "kinds/format_table.h"
#include "viewers/library_viewer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zudezuv;
using fuzz::format;

enum Slice { idx, cmp, controls, slice_count };

const std::vector<std::string> names = {"FILER.IDX", "FILER.CMP"};

const char* const fixed_texts[] = {
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n",
    "----- ------------------------ - -------- -------- ------- ----- --------------\n",
    "      Desc: 0123456789-/:",
    "Number  : Filename: Kind    : Size    : Author  : () Date    : Stamp   : Access  : ",
    "Desc.   : Description:\n",
};

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

int signed16(std::string_view r, std::size_t at) {
  int v = static_cast<int>(byte_at(r, at) | (byte_at(r, at + 1) << 8));
  return v >= 0x8000 ? v - 0x10000 : v;
}

std::uint32_t unsigned32(std::string_view r, std::size_t at) {
  return byte_at(r, at) | (byte_at(r, at + 1) << 8) | (byte_at(r, at + 2) << 16) |
         (static_cast<std::uint32_t>(byte_at(r, at + 3)) << 24);
}

// The first min(count, capacity) bytes of the slot after the count byte at
// `at`, up to a NUL among them.
std::string capped(std::string_view r, std::size_t at, std::size_t capacity) {
  std::string_view text = r.substr(at + 1, std::min<std::size_t>(byte_at(r, at), capacity));
  return std::string(text.substr(0, text.find('\0')));
}

// "%02d/%02d/%02d" of the date word at `at`.
std::string date(std::string_view r, std::size_t at) {
  unsigned low = byte_at(r, at), high = byte_at(r, at + 1);
  return format("%02u/%02u/%02u", ((high >> 1) + 1980) % 100, (low >> 5) + ((high & 1) << 3),
                low & 0x1F);
}

// "%02d:%02d:%02d" of the time word at `at`.
std::string time(std::string_view r, std::size_t at) {
  unsigned low = byte_at(r, at), high = byte_at(r, at + 1);
  return format("%02u:%02u:%02u", high >> 3, (low >> 5) + ((high & 7) << 3), (low & 0x1F) * 2);
}

// The description of record `r` as printed: the bytes FILER.CMP holds of it,
// with each CR LF pair as one line end.
std::string description(std::string_view r, const std::optional<std::string>& store) {
  std::uint64_t offset = unsigned32(r, 74);
  std::uint64_t length = unsigned32(r, 78);
  if (!store || offset >= store->size())
    return "";
  std::string_view bytes = std::string_view(*store).substr(offset, length);
  std::string printed;
  for (std::size_t p = 0; p < bytes.size();) {
    std::size_t pair = std::min(bytes.find("\r\n", p), bytes.size());
    printed.append(bytes, p, pair - p);
    if (pair == bytes.size())
      break;
    printed += '\n';
    p = pair + 2;
  }
  return printed;
}

// The whole records of FILER.IDX whose number is not 0.
std::vector<std::string_view> listed_records(const std::optional<std::string>& index) {
  std::vector<std::string_view> records;
  if (index)
    for (std::size_t at = 0; at + 179 <= index->size(); at += 179)
      if (signed16(*index, at) != 0)
        records.push_back(std::string_view(*index).substr(at, 179));
  return records;
}

std::string expected_dir_form(const std::optional<std::string>& index) {
  std::string out = fixed_texts[0];
  out += fixed_texts[1];
  for (std::string_view r : listed_records(index)) {
    out += format("%5d %-24s %c %-8s %s ", signed16(r, 0), capped(r, 3, 40).c_str(),
                  static_cast<char>(byte_at(r, 2)), capped(r, 48, 8).c_str(), date(r, 46).c_str());
    out += format("%7u ", unsigned32(r, 171));
    out += format("%5d %s\n", signed16(r, 151), capped(r, 153, 12).c_str());
    out += format("      Desc: %s\n", capped(r, 82, 68).c_str());
  }
  return out;
}

// The browse form, or nothing once it grows past `limit` bytes (many entries
// pointing at one long description are too slow to check).
std::optional<std::string> expected_browse_form(const std::optional<std::string>& index,
                                                const std::optional<std::string>& store,
                                                std::size_t limit) {
  const char* const rule = "----------------------------------------\n";
  std::string out;
  for (std::string_view r : listed_records(index)) {
    out += rule;
    out += format("Number  : %5d\n", signed16(r, 0));
    out += format("Filename: %s\n", capped(r, 3, 40).c_str());
    out += format("Kind    : %s\n", capped(r, 153, 12).c_str());
    out += format("Size    : %u\n", unsigned32(r, 171));
    out += format("Author  : %s (%s)\n", capped(r, 48, 8).c_str(), capped(r, 57, 16).c_str());
    out += format("Date    : %s\n", date(r, 46).c_str());
    out += format("Stamp   : %s %s\n", date(r, 177).c_str(), time(r, 175).c_str());
    out += format("Access  : %5d\n", signed16(r, 151));
    out += format("Desc.   : %s\n", capped(r, 82, 68).c_str());
    out += rule;
    out += "Description:\n";
    out += description(r, store);
    out += "\n";
    if (out.size() > limit)
      return std::nullopt;
  }
  return out;
}

std::string list_library(LibraryForm form) {
  return fuzz::listing([&](Output& out) {
    show_file_library(out, make_data_set(DataSetKind::library, {}, fuzz::private_dir()), form);
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto slices = fuzz::split_slices(data, size, slice_count);
  std::vector<std::optional<std::string>> files(controls);
  // Control bytes 0 and 1: make FILER.IDX and FILER.CMP at least that many
  // half-KiB long by repeating them, so that records and descriptions cross
  // the readers' 64 KiB buffers.
  for (int i = idx; i < controls; ++i)
    if (slices[i])
      files[i] = fuzz::repeated(*slices[i], fuzz::control(slices[controls], i) * 512);
  fuzz::place_files(names, fuzz::views(files));

  bool allowed[256] = {};
  for (const auto& file : files)
    if (file)
      fuzz::allow(allowed, *file);
  for (const char* text : fixed_texts)
    fuzz::allow(allowed, text);

  const std::string dir_form = list_library(LibraryForm::dir);
  fuzz::check_output(dir_form, allowed);
  fuzz::require_same(dir_form, fuzz::as_printed(expected_dir_form(files[idx])),
                     "/FI as its rules say");
  fuzz::require_same(list_library(LibraryForm::dir), dir_form, "/FI the same when run again");

  if (std::optional<std::string> expected = expected_browse_form(files[idx], files[cmp], 1 << 20)) {
    const std::string browse_form = list_library(LibraryForm::browse);
    fuzz::check_output(browse_form, allowed);
    fuzz::require_same(browse_form, fuzz::as_printed(*expected), "/FA as its rules say");
    fuzz::require_same(list_library(LibraryForm::browse), browse_form,
                       "/FA the same when run again");
  }

  fuzz::place_files(names, {fuzz::views(files)[idx]}); // FILER.CMP taken away
  fuzz::require_same(list_library(LibraryForm::dir), dir_form, "/FI the same without FILER.CMP");
  return 0;
}
