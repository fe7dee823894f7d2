// Writes the definitions of encoding/cp932_rows.h, asked of the C library's
// converter, to the C++ source file named by its one argument:
//   make_cp932_rows FILE
// The build runs it, so that the programs read code page 932 as the
// converter does without loading it.
#include "encoding/cp932_converter.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

using zudezuv::AskedCp932;
using zudezuv::Cp932Table;

void put_entry(std::FILE* out, const Cp932Table::Entry& entry) {
  std::fprintf(out, "{{'\\x%02x', '\\x%02x', '\\x%02x'}, 0x%02x},",
               static_cast<unsigned char>(entry.utf8[0]), static_cast<unsigned char>(entry.utf8[1]),
               static_cast<unsigned char>(entry.utf8[2]), entry.flags);
}

// The 256 entries at `plain`, eight a line.
void put_entries(std::FILE* out, const Cp932Table::Entry* plain) {
  for (unsigned i = 0; i < 256; ++i) {
    std::fputs(i % 8 == 0 ? "\n    " : " ", out);
    put_entry(out, plain[i]);
  }
}

// The character of the pair whose entry is `entry`, as rows[][] holds it;
// -1 when the entry is not one that fill_row would make from it.
long pair_code(const Cp932Table::Entry& entry) {
  const Cp932Table::Entry none = zudezuv::replacement_entry(Cp932Table::one_byte);
  if (std::memcmp(&entry, &none, sizeof entry) == 0)
    return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(entry.utf8);
  long code = -1;
  switch (entry.flags) {
  case 1:
    code = u[0] < 0x80 && u[1] == 0 && u[2] == 0 ? u[0] : -1;
    break;
  case 2:
    code = u[0] >= 0xC2 && u[0] < 0xE0 && (u[1] & 0xC0) == 0x80 && u[2] == 0
               ? (u[0] & 0x1F) << 6 | (u[1] & 0x3F)
               : -1;
    break;
  case 3:
    code = u[0] >= 0xE0 && u[0] < 0xF0 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80
               ? (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F)
               : -1;
    break;
  }
  // A character of two or three bytes that could have been shorter, a
  // surrogate, or NUL, would not come back the same.
  if ((entry.flags == 2 && code < 0x80) || (entry.flags == 3 && code < 0x800) ||
      (code >= 0xD800 && code < 0xE000) || code == 0)
    return -1;
  return code;
}

// The 256 pairs at `plain` as rows[][] holds them, sixteen a line; false
// when one of them is not as pair_code needs.
bool put_codes(std::FILE* out, const Cp932Table::Entry* plain) {
  for (unsigned i = 0; i < 256; ++i) {
    const long code = pair_code(plain[i]);
    if (code < 0)
      return false;
    std::fprintf(out, "%s0x%04lx,", i % 16 == 0 ? "\n    " : " ", code);
  }
  return true;
}

// The bits of the entries at `reversible` that are marked not reversible
// where those at `plain` are not; false when the two differ otherwise.
bool put_not_reversible(std::FILE* out, const Cp932Table::Entry* plain,
                        const Cp932Table::Entry* reversible) {
  std::fputs("\n    ", out);
  for (unsigned i = 0; i < 256; i += 8) {
    unsigned bits = 0;
    for (unsigned j = 0; j < 8; ++j) {
      const Cp932Table::Entry& a = plain[i + j];
      const Cp932Table::Entry& b = reversible[i + j];
      const auto extra = static_cast<std::uint8_t>(b.flags & ~a.flags);
      if (a.utf8[0] != b.utf8[0] || a.utf8[1] != b.utf8[1] || a.utf8[2] != b.utf8[2] ||
          (a.flags & ~b.flags) != 0 || (extra & ~Cp932Table::not_reversible) != 0)
        return false;
      if (extra != 0)
        bits |= 1u << j;
    }
    std::fprintf(out, "0x%02x,%s", bits, i + 8 == 128 ? "\n    " : i + 8 < 256 ? " " : "");
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cp932_rows FILE\n");
    return 2;
  }
  try {
    AskedCp932 plain, reversible;
    zudezuv::ask_cp932(plain, false);
    zudezuv::ask_cp932(reversible, true);
    const std::string path = argv[1], partial = path + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) {
      std::perror(partial.c_str());
      return 1;
    }
    std::fputs("// Written by make_cp932_rows from the C library's converter: do not edit.\n"
               "#include \"encoding/cp932_rows.h\"\n\n"
               "namespace zudezuv::cp932_rows {\n\n"
               "const Cp932Table::Entry single[256] = {",
               out);
    put_entries(out, plain.single);
    std::fputs("\n};\n\nconst std::uint8_t row_of[256] = {", out);
    unsigned rows = 0;
    for (unsigned b = 0; b < 256; ++b) {
      const bool lead = plain.single[b].flags & Cp932Table::lead;
      std::fprintf(out, "%s%u,", b % 16 == 0 ? "\n    " : " ", lead ? ++rows : 0);
    }
    std::fputs("\n};\n\nconst std::uint16_t rows[][256] = {", out);
    bool same = true;
    for (unsigned b = 0; b < 256 && same; ++b) {
      if (!(plain.single[b].flags & Cp932Table::lead))
        continue;
      std::fprintf(out, "\n  // 0x%02X\n  {", b);
      same = put_codes(out, &plain.pairs[b << 8]);
      std::fputs("\n  },", out);
    }
    std::fputs("\n};\n\nconst std::uint8_t single_not_reversible[32] = {", out);
    same = same && put_not_reversible(out, plain.single, reversible.single);
    std::fputs("\n};\n\nconst std::uint8_t rows_not_reversible[][32] = {", out);
    for (unsigned b = 0; b < 256 && same; ++b) {
      if (!(plain.single[b].flags & Cp932Table::lead))
        continue;
      std::fputs("\n  {", out);
      same = put_not_reversible(out, &plain.pairs[b << 8], &reversible.pairs[b << 8]);
      std::fputs("\n  },", out);
    }
    std::fputs("\n};\n\n} // namespace zudezuv::cp932_rows\n", out);
    if (!same) {
      std::fclose(out);
      std::fprintf(stderr, "make_cp932_rows: the converter gives a pair that the rows cannot "
                           "hold, or differs beyond its marks when asked to read back\n");
      return 1;
    }
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_cp932_rows: %s\n", e.what());
    return 1;
  }
  return 0;
}
