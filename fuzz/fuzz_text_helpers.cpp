// Fuzzes the text line and counted field helpers against a plain reading of
// their rules: lines end at CR LF, a lone LF is dropped, a lone CR is kept
// (but dropped as the very last byte), and a long line keeps its start; and
// the writer of a note's lines and the counted field's readings against the
// plain readings they stand in for.
#include "common/record_layout.h"
#include "fixture/reference_reading.h"
#include "format/format.h"
#include "fuzz_support.h"
#include "notes/text_line.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zudezuv;
using fixture::c_text;
using fixture::copy_counted_field;
using fixture::next_text_line;

// The lines of `block` by the rules, each whole.
std::vector<std::string> expected_lines(std::string_view block) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < block.size()) {
    std::size_t pair = block.find("\r\n", at);
    bool last = pair == std::string_view::npos;
    std::string_view segment = block.substr(at, last ? std::string_view::npos : pair - at);
    std::string line;
    for (char c : segment) {
      if (c != '\n')
        line += c;
    }
    if (last && !line.empty() && line.back() == '\r' && segment.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    at = last ? block.size() : pair + 2;
  }
  return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zudezuv::fuzz::require;
  if (size == 0)
    return 0;
  const std::size_t capacity = 1 + data[0]; // 1 to 256 bytes, terminator included
  std::string_view block(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  const auto end = static_cast<std::int64_t>(block.size());
  const std::vector<std::string> lines = expected_lines(block);

  // The block walked twice: with room for any line, and with `capacity`.
  std::vector<char> whole(block.size() + 1);
  std::vector<char> cut(capacity);
  std::int64_t at = 0;
  std::size_t index = 0;
  for (;;) {
    std::int64_t next = next_text_line(whole.data(), whole.size(), bytes, at, end);
    std::int64_t next_cut = next_text_line(cut.data(), cut.size(), bytes, at, end);
    require(next == next_cut, "a cut line consumes as much as a whole one");
    if (next == 0)
      break;
    require(next > at && next <= end, "the walk moves forward within the block");
    require(index < lines.size(), "no more lines than the block holds");
    std::string_view line(whole.data(), std::char_traits<char>::length(whole.data()));
    const std::string& want = lines[index];
    require(line == std::string_view(want).substr(0, want.find('\0')), "line as the rules say");
    require(std::string_view(want).substr(0, capacity - 1).substr(0, want.find('\0')) ==
                std::string_view(cut.data()),
            "a cut line keeps its start");
    at = next;
    ++index;
  }
  require(index == lines.size(), "every line of the block is taken");

  // The lines written as the note listing writes them, in one go, against
  // the lines taken one by one and written with "%s\n".
  for (LineEnds ends : {LineEnds::crlf, LineEnds::lf}) {
    static Output out; // 64 KiB: not on the stack
    std::string by_loop, by_writer;
    attach_memory(out, by_loop, ends);
    for (std::int64_t from = 0;
         (from = next_text_line(whole.data(), whole.size(), bytes, from, end)) != 0;) {
      put(out, c_text(whole.data(), whole.size()));
      put(out, '\n');
    }
    flush(out);
    attach_memory(out, by_writer, ends);
    put_text_lines(out, bytes, block.size());
    flush(out);
    require(by_writer == by_loop, "put_text_lines writes what the line loop writes");
  }

  // The same bytes as a file: the same lines, up to the first empty one.
  zudezuv::fuzz::place_files({"TEXT"}, {block});
  static Reader reader;
  open_reader(reader, zudezuv::fuzz::private_dir() + "TEXT");
  for (const std::string& want : lines) {
    std::size_t n = read_text_line(cut.data(), cut.size(), reader);
    require(n == std::min(want.size(), capacity - 1), "a file line stores as much as a block line");
    require(std::string_view(cut.data(), n) == std::string_view(want).substr(0, n),
            "a file line holds the bytes of the block line");
    if (n == 0)
      break;
  }

  // Every offset of the block as a counted field with a slot of `capacity`.
  std::span<const unsigned char> record(bytes, block.size());
  for (std::size_t offset = 0; offset < block.size(); ++offset) {
    std::size_t n = copy_counted_field(whole.data(), record, offset, capacity);
    std::size_t want = std::min<std::size_t>({bytes[offset], capacity, block.size() - offset - 1});
    require(n == want && whole[n] == '\0', "a counted field is clamped to slot and record");
    require(std::string_view(whole.data(), n) == block.substr(offset + 1, n),
            "a counted field copies its bytes");
  }

  // The field read where it lies and copied out, with slots known when
  // compiling, at every offset of the block: the same field. The record is
  // the 81 bytes from the offset, zeros past the block's end.
  for (std::size_t offset = 0; offset <= block.size(); ++offset) {
    unsigned char padded[81] = {};
    std::memcpy(padded, bytes + offset, std::min<std::size_t>(81, block.size() - offset));
    const std::span<const unsigned char, 81> record81(padded);
    char field[81];
    const std::size_t n8 = copy_counted_field(field, record81, 0, 8);
    const CountedText<8> owned8 = owned_text(read(record81, layout::Text<0, 8>{}));
    require(owned8.stored == n8 && std::memcmp(owned8.bytes, field, n8 + 1) == 0,
            "a copy of an 8-byte slot is the counted field");
    const std::size_t n80 = copy_counted_field(field, record81, 0, 80);
    const CountedSlot<80> slot80 = read(record81, layout::Text<0, 80>{});
    const CountedText<80> owned80 = owned_text(slot80);
    require(slot80.stored == n80 && std::memcmp(slot80.bytes, field, n80) == 0,
            "an 80-byte slot read in place is the counted field");
    require(owned80.stored == n80 && std::memcmp(owned80.bytes, field, n80 + 1) == 0,
            "a copy of an 80-byte slot is the counted field");
  }

  std::string text(block.substr(0, block.find('\0')));
  upper_copy(whole.data(), text.c_str());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    require(whole[i] == ((c >= 'a' && c <= 'z') ? c - 32 : c), "only a to z are upper-cased");
  }
  require(whole[text.size()] == '\0', "the upper-cased copy is terminated");
  return 0;
}
