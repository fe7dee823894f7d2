// Text of the host's files as the database keeps it: decoded to UTF-8 by
// the export's rule (code page 932 read as the C library's converter reads
// it, a byte that begins no character giving U+FFFD), and marked exact when
// that UTF-8 gives the bytes back (see json/host_text.h). The code table is
// shared by every thread, filled whole before the first text.
#pragma once

#include "db/row_batch.h"

#include <span>
#include <string>
#include <string_view>

namespace zudezuv::db {

// Fills the shared table whole: then the decoders may run in any thread.
void prepare_text_table();

// Appends the UTF-8 of `bytes` to `out`; returns whether it is exact.
bool append_decoded(std::string_view bytes, std::string& out);

// A text that arrives in pieces (a description read through its window): a
// code split between two pieces is decoded whole.
class PieceDecoder {
public:
  explicit PieceDecoder(std::string& out) : out_(out) {}
  void add(std::span<const unsigned char> piece);
  // Ends the text: a lead byte still held gives U+FFFD. Returns whether the
  // whole text was exact.
  bool end();

private:
  std::string& out_;
  int held_ = -1;
  bool exact_ = true;
};

// A command-line word or a path (the local system's text), as the export
// takes it: as text when it is UTF-8; else with each bad byte as U+FFFD,
// and its bytes beside it. Two values of the row.
void local_text(BatchWriter& row, std::string_view text);

} // namespace zudezuv::db
