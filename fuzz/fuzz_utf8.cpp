// Fuzzes the UTF-8 form of the output against the decoder: any bytes,
// placed anywhere in the output buffer (so that every byte may meet its
// edge), come out as decode_text reads them, each CR LF as LF.
#include "common/output.h"
#include "common/text_decoding.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zudezuv;
  if (size < 2)
    return 0;
  // The first two bytes: how far before the buffer's edge the text starts.
  const std::size_t before = (data[0] | data[1] << 8) % 64;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  static Decoder decoder;
  static Utf8Form form;
  static Output out; // 64 KiB: not on the stack
  if (decoder.cd == reinterpret_cast<iconv_t>(-1))
    open_decoder(decoder, "CP932");
  form.max_threads = 0;
  const std::string filler(Output::capacity - before, 'x');
  std::string decoded;
  decode_text(decoder, text, decoded);
  std::string expected = filler;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (!(decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n'))
      expected += decoded[i];
  }

  std::string memory;
  attach_memory(out, memory);
  use_utf8(out, form);
  put_crlf_text(out, filler.data(), filler.size());
  put_crlf_text(out, text.data(), text.size());
  fuzz::require(finish(out), "the conversion writes");
  fuzz::require(memory == expected, "UTF-8 as the decoder reads it, CR LF as LF");
  return 0;
}
