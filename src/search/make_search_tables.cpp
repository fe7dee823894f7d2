// Writes the definitions of search/search_tables.h, asked of ICU, to the
// C++ source file named by its one argument:
//   make_search_tables FILE
// The build runs it, so that the programs compute NFKC as ICU does without
// loading ICU (they link the C++ library statically, ICU the shared one).
#include "search/search_tables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <utility>
#include <vector>

namespace {

using zudezuv::search_tables::block_bits;
using zudezuv::search_tables::code_points;

constexpr char32_t hangul_first = 0xAC00, hangul_last = 0xD7A3;

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

std::vector<char32_t> code_points_of(const icu::UnicodeString& text) {
  std::vector<char32_t> out;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

struct Props {
  int combining_class = 0;
  bool joins = false;
  bool stable = true; // for Hangul syllables, which are skipped above
  std::vector<char32_t> decomposition;
  bool operator<(const Props& o) const {
    return std::tie(combining_class, joins, stable, decomposition) <
           std::tie(o.combining_class, o.joins, o.stable, o.decomposition);
  }
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_search_tables FILE\n");
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "make_search_tables: ICU: %s\n", u_errorName(status));
    return 1;
  }

  std::vector<Props> props(code_points);
  std::vector<std::pair<std::uint64_t, char32_t>> pairs;
  for (char32_t c = 0; c < code_points; ++c) {
    if (is_surrogate(c) || (c >= hangul_first && c <= hangul_last))
      continue;
    props[c].combining_class = u_getCombiningClass(static_cast<UChar32>(c));
    const icu::UnicodeString one(static_cast<UChar32>(c));
    icu::UnicodeString decomposed = nfkd->normalize(one, status);
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "make_search_tables: ICU: %s\n", u_errorName(status));
      return 1;
    }
    if (decomposed != one)
      props[c].decomposition = code_points_of(decomposed);
    icu::UnicodeString raw;
    if (nfc->getRawDecomposition(static_cast<UChar32>(c), raw)) {
      const std::vector<char32_t> two = code_points_of(raw);
      if (two.size() == 2 &&
          nfc->composePair(static_cast<UChar32>(two[0]), static_cast<UChar32>(two[1])) ==
              static_cast<UChar32>(c))
        pairs.push_back({std::uint64_t{two[0]} << 21 | two[1], c});
    }
  }
  std::vector<bool> second(code_points);
  for (const auto& [key, composite] : pairs)
    second[key & 0x1FFFFF] = true;
  // The vowels and final consonants of Hangul, which compose by arithmetic.
  for (char32_t c = 0x1161; c <= 0x1175; ++c)
    second[c] = true;
  for (char32_t c = 0x11A8; c <= 0x11C2; ++c)
    second[c] = true;
  // A code point joins what stands before it when its decomposition begins
  // with a mark or with the second of a pair.
  for (char32_t c = 0; c < code_points; ++c) {
    const char32_t first = props[c].decomposition.empty() ? c : props[c].decomposition[0];
    props[c].joins = second[first] || u_getCombiningClass(static_cast<UChar32>(first)) != 0;
    if (is_surrogate(c))
      continue;
    const icu::UnicodeString one(static_cast<UChar32>(c));
    props[c].stable =
        props[c].combining_class == 0 && !props[c].joins && nfkc->normalize(one, status) == one;
  }
  std::sort(pairs.begin(), pairs.end());

  // The distinct properties, the plain one first, and the blocks of 128.
  std::map<Props, std::uint16_t> index{{Props{}, 0}};
  std::vector<const Props*> distinct{&index.begin()->first};
  std::vector<std::uint16_t> of(code_points);
  for (char32_t c = 0; c < code_points; ++c) {
    auto [at, added] = index.emplace(props[c], static_cast<std::uint16_t>(index.size()));
    if (added)
      distinct.push_back(&at->first);
    of[c] = at->second;
  }
  std::map<std::vector<std::uint16_t>, std::uint16_t> blocks;
  std::vector<const std::vector<std::uint16_t>*> block_list;
  std::vector<std::uint16_t> stage1(code_points >> block_bits);
  for (std::size_t b = 0; b < stage1.size(); ++b) {
    std::vector<std::uint16_t> block(of.begin() + static_cast<std::ptrdiff_t>(b << block_bits),
                                     of.begin() +
                                         static_cast<std::ptrdiff_t>((b + 1) << block_bits));
    auto [at, added] = blocks.emplace(std::move(block), static_cast<std::uint16_t>(blocks.size()));
    if (added)
      block_list.push_back(&at->first);
    stage1[b] = at->second;
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by make_search_tables from ICU %s: do not edit.\n", U_ICU_VERSION);
  std::fprintf(out, "#include \"search/search_tables.h\"\n\nnamespace zudezuv::search_tables {\n");
  std::fprintf(out, "const std::uint16_t stage1[code_points >> block_bits] = {");
  for (std::size_t i = 0; i < stage1.size(); ++i)
    std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", stage1[i]);
  std::fprintf(out, "};\nconst std::uint16_t stage2[] = {");
  for (const auto* block : block_list) {
    for (std::size_t i = 0; i < block->size(); ++i)
      std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", (*block)[i]);
  }
  std::fprintf(out, "};\nconst Property properties[] = {");
  std::vector<char32_t> decompositions;
  for (const Props* p : distinct) {
    std::fprintf(out, "\n{%d, %d, %d, %zu, %zu},", p->combining_class, p->joins ? 1 : 0,
                 p->stable ? 1 : 0, p->decomposition.size(),
                 p->decomposition.empty() ? 0 : decompositions.size());
    decompositions.insert(decompositions.end(), p->decomposition.begin(), p->decomposition.end());
  }
  std::fprintf(out, "};\nconst char32_t decompositions[] = {");
  for (std::size_t i = 0; i < decompositions.size(); ++i)
    std::fprintf(out, "%s0x%X,", i % 12 == 0 ? "\n" : "", static_cast<unsigned>(decompositions[i]));
  std::fprintf(out, "};\nconst std::uint64_t pairs[] = {");
  for (std::size_t i = 0; i < pairs.size(); ++i)
    std::fprintf(out, "%s0x%llXull,", i % 6 == 0 ? "\n" : "",
                 static_cast<unsigned long long>(pairs[i].first));
  std::fprintf(out, "};\nconst char32_t composites[] = {");
  for (std::size_t i = 0; i < pairs.size(); ++i)
    std::fprintf(out, "%s0x%X,", i % 12 == 0 ? "\n" : "", static_cast<unsigned>(pairs[i].second));
  std::fprintf(out,
               "};\nconst std::size_t pair_count = %zu;\n\n} // namespace zudezuv::search_tables\n",
               pairs.size());
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
