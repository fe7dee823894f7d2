// Fuzzes the UTF-8 form of the output against a plain reading of its rules:
// any bytes, placed anywhere about the output buffer's edge, converted the
// portable way and each faster way that this processor runs (the AVX-512
// way with the kana worked out or looked up), come out as iconv reads them
// byte by byte, each CR LF as LF.
#include "fixture/reference_reading.h"
#include "fuzz_support.h"
#include "output/output.h"
#include "output/utf8_form.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zudezuv;
  if (size < 2)
    return 0;
  // The first byte: how far before the edge the text starts; the second:
  // the edge of which buffer (the second begins with any byte held from
  // the first), and whether the kana are worked out (where the table lets
  // them be) or looked up.
  const std::size_t before = data[0] % 64;
  const std::size_t edge = 1 + data[1] % 2;
  const bool kana_looked_up = data[1] & 4;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  static Utf8Form form;
  static Output out; // 64 KiB: not on the stack
  const std::string filler(edge * Output::capacity - before, 'x');
  const std::string expected = filler + fixture::utf8_form_of(text);

  for (const VectorPath path : {VectorPath::portable, VectorPath::avx512}) {
    if (!runs(path))
      continue;
    std::string memory;
    attach_memory(out, memory);
    use_utf8(out, form);
    form.table.path = path;
    const bool kana_in_order = form.table.kana_in_order;
    form.table.kana_in_order = kana_in_order && !kana_looked_up;
    put_crlf_text(out, filler.data(), filler.size());
    put_crlf_text(out, text.data(), text.size());
    const bool finished = finish(out);
    form.table.kana_in_order = kana_in_order;
    fuzz::require(finished, "the conversion writes");
    fuzz::require(memory == expected, path == VectorPath::portable
                                          ? "UTF-8 as iconv reads it, CR LF as LF (portable)"
                                          : "UTF-8 as iconv reads it, CR LF as LF (AVX-512)");
  }
  return 0;
}
