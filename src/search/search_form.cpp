#include "search/search_form.h"

#include "search/search_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zudezuv {
namespace {

namespace tables = search_tables;

// Hangul syllables: an initial consonant, a vowel and perhaps a final, by
// arithmetic.
constexpr char32_t s_base = 0xAC00, l_base = 0x1100, v_base = 0x1161, t_base = 0x11A7;
constexpr char32_t l_count = 19, v_count = 21, t_count = 28;
constexpr char32_t n_count = v_count * t_count, s_count = l_count * n_count;

const tables::Property& property(char32_t c) {
  const std::size_t block = tables::stage1[c >> tables::block_bits];
  return tables::properties[tables::stage2[(block << tables::block_bits) |
                                           (c & ((1u << tables::block_bits) - 1))]];
}

bool stable(char32_t c) {
  return property(c).stable != 0;
}

// What `first` and `second` compose to, or 0.
char32_t compose(char32_t first, char32_t second) {
  if (first >= l_base && first < l_base + l_count && second >= v_base && second < v_base + v_count)
    return s_base + ((first - l_base) * v_count + (second - v_base)) * t_count;
  if (first >= s_base && first < s_base + s_count && (first - s_base) % t_count == 0 &&
      second > t_base && second < t_base + t_count)
    return first + (second - t_base);
  const std::uint64_t key = std::uint64_t{first} << 21 | second;
  const std::uint64_t* end = tables::pairs + tables::pair_count;
  const std::uint64_t* at = std::lower_bound(tables::pairs, end, key);
  return at != end && *at == key ? tables::composites[at - tables::pairs] : 0;
}

// What decode gives for an ill-formed sequence: no code point.
constexpr char32_t ill_formed = 0x110000;

// Decodes the character at `p` (before `end`) into `c`; returns its length.
// Each maximal part of an ill-formed sequence is one ill_formed, to become
// one U+FFFD, as the Unicode standard advises (and as json/utf8_check.h
// replaces them).
std::size_t decode(const unsigned char* p, const unsigned char* end, char32_t& c) {
  const unsigned b = p[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  std::size_t length;
  unsigned low = 0x80, high = 0xBF; // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    low = b == 0xE0 ? 0xA0 : 0x80;
    high = b == 0xED ? 0x9F : 0xBF;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    low = b == 0xF0 ? 0x90 : 0x80;
    high = b == 0xF4 ? 0x8F : 0xBF;
  } else {
    c = ill_formed;
    return 1;
  }
  char32_t value = b & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (p + i == end || p[i] < low || p[i] > high) {
      c = ill_formed;
      return i;
    }
    value = value << 6 | (p[i] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  c = value;
  return length;
}

void encode(char32_t c, std::string& out) {
  char bytes[4];
  std::size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    n = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | c >> 6);
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | c >> 12);
    bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | c >> 18);
    bytes[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    n = 4;
  }
  out.append(bytes, n);
}

// The characters since the last one that nothing before it can change,
// decomposed; written out, ordered and composed, when the next such
// character comes.
class Segment {
public:
  explicit Segment(std::string& out) : out_(out) {}

  bool empty() const { return chars_.empty(); }

  // Adds `c` decomposed.
  void add(char32_t c) {
    if (c >= s_base && c < s_base + s_count) {
      chars_.push_back(c); // a syllable stays whole: composing gives it back
      return;
    }
    const tables::Property& p = property(c);
    if (p.decomposition_length == 0) {
      chars_.push_back(c);
      return;
    }
    const char32_t* d = tables::decompositions + p.decomposition_offset;
    chars_.insert(chars_.end(), d, d + p.decomposition_length);
  }

  // Orders, composes and writes out what it holds, and empties it.
  void flush() {
    if (chars_.empty())
      return;
    if (chars_.size() == 1) {
      encode(chars_[0], out_);
      chars_.clear();
      return;
    }
    order();
    compose_all();
    for (char32_t c : chars_)
      encode(c, out_);
    chars_.clear();
  }

private:
  static int class_of(char32_t c) {
    return c >= s_base && c < s_base + s_count ? 0 : property(c).combining_class;
  }

  // Each run of characters of class over 0 stably sorted by class.
  void order() {
    for (std::size_t i = 1; i < chars_.size(); ++i) {
      const int cc = class_of(chars_[i]);
      if (cc == 0)
        continue;
      std::size_t j = i;
      while (j > 0 && class_of(chars_[j - 1]) > cc) {
        std::swap(chars_[j - 1], chars_[j]);
        --j;
      }
    }
  }

  void compose_all() {
    std::size_t starter = 0;
    bool have_starter = class_of(chars_[0]) == 0;
    std::size_t w = 1;
    for (std::size_t i = 1; i < chars_.size(); ++i) {
      const char32_t c = chars_[i];
      const int cc = class_of(c);
      if (have_starter) {
        const bool adjacent = w - 1 == starter;
        const int before = class_of(chars_[w - 1]);
        if (adjacent || (before != 0 && before < cc)) {
          if (const char32_t composite = compose(chars_[starter], c)) {
            chars_[starter] = composite;
            continue;
          }
        }
      }
      if (cc == 0) {
        starter = w;
        have_starter = true;
      }
      chars_[w++] = c;
    }
    chars_.resize(w);
  }

  std::string& out_;
  std::vector<char32_t> chars_;
};

} // namespace

void append_search_form(std::string_view utf8, std::string& out) {
  if (is_search_form(utf8)) {
    out.append(utf8);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  out.reserve(out.size() + utf8.size());
  Segment segment(out);
  // The last character copied as it stands, which a mark after it may
  // still compose with: begin, and its length.
  const unsigned char* held = nullptr;
  std::size_t held_length = 0;
  while (p < end) {
    if (*p < 0x80) {
      // A run of ASCII, none of which is changed or composes with what
      // stands before it; only its last may begin a pair.
      const unsigned char* q = p;
      while (q < end && *q < 0x80)
        ++q;
      segment.flush();
      if (held != nullptr)
        out.append(reinterpret_cast<const char*>(held), held_length);
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p - 1));
      held = q - 1;
      held_length = 1;
      p = q;
      continue;
    }
    char32_t c;
    const std::size_t n = decode(p, end, c);
    const bool copied = c != ill_formed && stable(c);
    if (c == ill_formed)
      c = 0xFFFD;
    if (copied) {
      segment.flush();
      if (held != nullptr)
        out.append(reinterpret_cast<const char*>(held), held_length);
      held = p;
      held_length = n;
    } else {
      if (held != nullptr) {
        char32_t h;
        decode(held, held + held_length, h);
        segment.add(h);
        held = nullptr;
      }
      // A character that nothing before can change ends what goes before.
      if (!property(c).joins_before)
        segment.flush();
      segment.add(c);
    }
    p += n;
  }
  segment.flush();
  if (held != nullptr)
    out.append(reinterpret_cast<const char*>(held), held_length);
}

bool is_search_form(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  while (p < end) {
    // Eight bytes of ASCII at a time.
    std::uint64_t word;
    if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ull) == 0)) {
      p += 8;
      continue;
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t c;
    p += decode(p, end, c);
    if (c == ill_formed || !stable(c))
      return false;
  }
  return true;
}

std::string search_form(std::string_view utf8) {
  std::string out;
  append_search_form(utf8, out);
  return out;
}

} // namespace zudezuv
