// Lines written from their printf formats. Each line of a listing is one
// expression, its format and its values:
//   print_line<"%c%4d  %s\n">(out, marker, number, note.title);
// The format is parsed when compiling, into literal runs, line ends and
// conversions, and each conversion is written by the formatter of format.h
// that it stands for, so nothing is parsed at run time and the line costs
// what the same calls written out by hand cost.
//
// The conversions: %c (a char), %d (a signed number), %u (an unsigned
// one), %s (a counted field, CountedSlot or CountedText, up to its first
// NUL; a ShortText; or, with put_line only, any std::string_view), with
// the flags - and 0 and a width. A line feed of the format, or of a text,
// leaves as the output's line end.
//
// print_line writes the line into room reserved for it at once, worked out
// from the format and the widest value of each conversion (a counted
// field's slot, a ShortText's bound): a line that could not fit the
// output's buffer does not compile. put_line writes each piece with its own
// check of the buffer, for lines with texts of any length (names typed on
// the command line, lines read from a file).
//
// Why not libfmt's compiled format strings (FMT_COMPILE, format_to into the
// cursor), which were tried for the note index, the talk lines and the
// library table: on the benchmark's large data set they took from a third
// more instructions (/TI) to three and five times as many (/BI, /FI, /TA),
// with only the numbers given to it; and its padding of a text counts the
// columns of UTF-8 characters, where %-8s of the host's Shift-JIS bytes
// counts bytes.
#pragma once

#include "format/format.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zudezuv {

// A printf format, as a template argument.
template <std::size_t N>
struct LineFormat {
  char text[N]{};

  consteval LineFormat(const char (&format)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = format[i];
  }

  constexpr std::string_view view() const { return {text, N - 1}; }
};

// A fixed text of the listing's own of at most Longest bytes, none of them
// a line feed: a status text, the am/pm suffix.
template <std::size_t Longest>
struct ShortText {
  std::string_view text;
};

// A value of 0 to 99 for a %02d, written as its two digits with no sign or
// width to look at: a field of a packed date or time, which its bits bound.
struct TwoDigits {
  unsigned value;
};

namespace line_detail {

enum class Kind { literal, line_end, character, signed_number, unsigned_number, text };

struct Piece {
  Kind kind = Kind::literal;
  std::size_t at = 0; // a literal run: where it lies in the format, and its length
  std::size_t length = 0;
  int width = 0;
  Pad pad = Pad::right;
  std::size_t argument = 0; // a conversion: which value it takes
};

// Hands each piece of `format` to `add`, in order; returns how many there
// are. A format that does not parse throws, which when compiling stops the
// compilation.
template <typename Add>
constexpr std::size_t parse(std::string_view format, Add&& add) {
  std::size_t count = 0;
  std::size_t arguments = 0;
  for (std::size_t i = 0; i < format.size(); ++count) {
    if (format[i] == '\n') {
      add(Piece{Kind::line_end});
      ++i;
      continue;
    }
    if (format[i] != '%') {
      const std::size_t start = i;
      while (i < format.size() && format[i] != '%' && format[i] != '\n')
        ++i;
      add(Piece{Kind::literal, start, i - start});
      continue;
    }
    Piece piece;
    ++i;
    for (; format.at(i) == '-' || format.at(i) == '0'; ++i)
      piece.pad = format[i] == '-' || piece.pad == Pad::left ? Pad::left : Pad::zero;
    for (; format.at(i) >= '0' && format.at(i) <= '9'; ++i)
      piece.width = 10 * piece.width + (format[i] - '0');
    if (piece.width > format_detail::short_fill)
      throw "a width of at most short_fill";
    switch (format.at(i++)) {
    case 'c':
      piece.kind = Kind::character;
      break;
    case 'd':
      piece.kind = Kind::signed_number;
      break;
    case 'u':
      piece.kind = Kind::unsigned_number;
      break;
    case 's':
      piece.kind = Kind::text;
      break;
    default:
      throw "a conversion of %c, %d, %u or %s";
    }
    piece.argument = arguments++;
    add(piece);
  }
  return count;
}

// The room of one piece; `longest` is the longest text a %s prints.
constexpr Room piece_room(const Piece& piece, std::size_t longest) {
  const auto width = static_cast<std::size_t>(piece.width);
  switch (piece.kind) {
  case Kind::literal:
    return literal_room(piece.length);
  case Kind::line_end:
  case Kind::character:
    return line_end_room;
  case Kind::text:
    return text_room(width, longest);
  default:
    return number_room(width);
  }
}

template <LineFormat F>
struct Pieces {
  static constexpr std::size_t count = parse(F.view(), [](const Piece&) {});
  static constexpr auto pieces = [] {
    struct Array {
      Piece piece[count > 0 ? count : 1];
    } array{};
    std::size_t n = 0;
    parse(F.view(), [&](const Piece& piece) { array.piece[n++] = piece; });
    return array;
  }();
  static constexpr std::size_t arguments = [] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
      n += pieces.piece[i].kind != Kind::literal && pieces.piece[i].kind != Kind::line_end;
    return n;
  }();
};

template <typename T>
struct is_short_text : std::false_type {};
template <std::size_t Longest>
struct is_short_text<ShortText<Longest>> : std::true_type {
  static constexpr std::size_t longest = Longest;
};

// The longest text a %s of a value of type T prints.
template <typename T>
consteval std::size_t longest_text() {
  if constexpr (is_short_text<T>::value)
    return is_short_text<T>::longest;
  else
    return T::slot;
}

// Piece I of the line written through `sink`, with its value when it is a
// conversion. Always inlined, as the calls written out by hand would be: a
// cursor that stayed in memory across the pieces would cost more than
// the line's writing itself.
template <LineFormat F, std::size_t I, typename Sink, typename Values>
[[gnu::always_inline]] inline void write_piece(Sink& sink, const Values& values) {
  constexpr Piece piece = Pieces<F>::pieces.piece[I];
  if constexpr (piece.kind == Kind::literal) {
    constexpr std::string_view run = F.view().substr(piece.at, piece.length);
    sink.literal(run);
  } else if constexpr (piece.kind == Kind::line_end) {
    sink.line_end();
  } else {
    const auto& value = std::get<piece.argument>(values);
    if constexpr (piece.kind == Kind::character)
      sink.character(value);
    else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, TwoDigits>) {
      static_assert(piece.kind == Kind::signed_number && piece.width == 2 && piece.pad == Pad::zero,
                    "TwoDigits for a %02d");
      sink.two_digits(value);
    } else if constexpr (piece.kind == Kind::signed_number)
      sink.signed_number(value, piece.width, piece.pad);
    else if constexpr (piece.kind == Kind::unsigned_number)
      sink.unsigned_number(value, piece.width, piece.pad);
    else
      sink.text(value, piece.width, piece.pad);
  }
}

template <LineFormat F, typename Sink, typename Values, std::size_t... I>
[[gnu::always_inline]] inline void write_each_piece(Sink& sink, const Values& values,
                                                    std::index_sequence<I...>) {
  (write_piece<F, I>(sink, values), ...);
}

// The line's pieces written one after the other through `sink`.
template <LineFormat F, typename Sink, typename... Args>
[[gnu::always_inline]] inline void write_pieces(Sink& sink, const Args&... args) {
  using P = Pieces<F>;
  static_assert(P::arguments == sizeof...(Args), "a value for each conversion");
  write_each_piece<F>(sink, std::tuple<const Args&...>(args...),
                      std::make_index_sequence<P::count>{});
}

// Writes through a cursor into room reserved for the line.
struct CursorSink {
  Cursor& c;

  [[gnu::always_inline]] void literal(std::string_view run) { write_bytes(c, run); }
  [[gnu::always_inline]] void line_end() { write_line_end(c); }
  [[gnu::always_inline]] void character(char byte) { write_char(c, byte); }
  [[gnu::always_inline]] void signed_number(std::int64_t value, int width, Pad pad) {
    write_int(c, value, width, pad);
  }
  [[gnu::always_inline]] void unsigned_number(std::uint64_t value, int width, Pad pad) {
    write_uint(c, value, width, pad);
  }
  [[gnu::always_inline]] void two_digits(TwoDigits v) { write_pair(c, v.value); }
  template <std::size_t Longest>
  [[gnu::always_inline]] void text(const ShortText<Longest>& text, int width, Pad pad) {
    write_text(c, text.text, width, pad);
  }
  template <typename Counted>
  requires(Counted::slot > 0)
      [[gnu::always_inline]] void text(const Counted& field, int width, Pad pad) {
    write_field(c, field, width, pad);
  }
};

// Writes each piece with its own check of the buffer.
struct OutputSink {
  Output& out;

  void literal(std::string_view run) { put(out, run); }
  void line_end() { put_line_end(out); }
  void character(char byte) { put(out, byte); }
  void signed_number(std::int64_t value, int width, Pad pad) { put_int(out, value, width, pad); }
  void two_digits(TwoDigits v) { put_uint(out, v.value, 2, Pad::zero); }
  void unsigned_number(std::uint64_t value, int width, Pad pad) {
    put_uint(out, value, width, pad);
  }
  void text(std::string_view text, int width, Pad pad) { put_text(out, text, width, pad); }
  template <std::size_t Longest>
  void text(const ShortText<Longest>& text, int width, Pad pad) {
    put_text(out, text.text, width, pad);
  }
  template <typename Counted>
  requires(Counted::slot > 0) void text(const Counted& field, int width, Pad pad) {
    put_field(out, field, width, pad);
  }
};

} // namespace line_detail

// The room print_line reserves for a line of format F with values of types
// Args (see Room): each piece at its widest.
template <LineFormat F, typename... Args>
consteval Room line_room() {
  using namespace line_detail;
  using P = Pieces<F>;
  using Values = std::tuple<Args...>;
  Room room;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          constexpr Piece piece = P::pieces.piece[I];
          if constexpr (piece.kind == Kind::text)
            room = room +
                   piece_room(piece, longest_text<std::tuple_element_t<piece.argument, Values>>());
          else
            room = room + piece_room(piece, 0);
        }(),
        ...);
  }
  (std::make_index_sequence<P::count>{});
  return room;
}

// The room of a line of the printf format `format` written with the write_
// forms of format.h (see Room), for a line whose conversions are written
// one by one: each %s takes the next of `texts`, the longest text it prints
// (its counted field's slot, or a fixed text's length). A format that does
// not parse, or whose %s do not match `texts`, does not compile.
consteval Room format_room(std::string_view format, std::initializer_list<std::size_t> texts = {}) {
  using namespace line_detail;
  Room room;
  const std::size_t* text = texts.begin();
  parse(format, [&](const Piece& piece) {
    if (piece.kind != Kind::text) {
      room = room + piece_room(piece, 0);
      return;
    }
    if (text == texts.end())
      throw "a text for each %s";
    room = room + piece_room(piece, *text++);
  });
  if (text != texts.end())
    throw "a %s for each text";
  return room;
}

// Writes one line of format F through a cursor into room reserved for it
// (by print_line, or by print_block for the lines of a block).
template <LineFormat F, typename... Args>
[[gnu::always_inline]] inline void write_line(Cursor& c, const Args&... args) {
  line_detail::CursorSink sink{c};
  line_detail::write_pieces<F>(sink, args...);
}

// Writes one line of format F into room reserved for it at once.
template <LineFormat F, typename... Args>
[[gnu::always_inline]] inline void print_line(Output& out, const Args&... args) {
  Cursor c = begin_write<line_room<F, Args...>().bytes()>(out);
  write_line<F>(c, args...);
  end_write(out, c);
}

// A block of several lines written into room reserved for it at once, its
// room added up from the parts it is given, each of which knows its own
// from its format and the types of its values, so no room is reckoned
// apart from what is written:
//   print_block(out,
//               one_of(kind, block_line<"[ BASE ]%s\n">(status),
//                      block_line<"[ %d ]%s\n">(number, status)),
//               block_line<"Title: %s\n">(note.title),
//               only_if(has_subject, block_line<"Subject: %s\n">(note.subject)));
// The parts hold references to their values, which live until the end of
// the statement.

// One line of format F and its values.
template <LineFormat F, typename... Args>
struct BlockLine {
  static constexpr Room room = line_room<F, Args...>();
  std::tuple<const Args&...> values;

  [[gnu::always_inline]] void write(Cursor& c) const {
    std::apply([&c](const Args&... args) { write_line<F>(c, args...); }, values);
  }
};

template <LineFormat F, typename... Args>
[[gnu::always_inline]] inline BlockLine<F, Args...> block_line(const Args&... args) {
  return {{args...}};
}

// A part written only `when` it is wanted; its room is kept either way.
template <typename Part>
struct OnlyIf {
  static constexpr Room room = Part::room;
  bool when;
  Part part;

  [[gnu::always_inline]] void write(Cursor& c) const {
    if (when)
      part.write(c);
  }
};

template <typename Part>
[[gnu::always_inline]] inline OnlyIf<Part> only_if(bool when, const Part& part) {
  return {when, part};
}

// The part of `parts` that `which` names (0 for the first), in the room of
// the widest of them.
template <typename... Parts>
struct OneOf {
  static constexpr Room room = [] {
    Room widest;
    ((widest = either(widest, Parts::room)), ...);
    return widest;
  }();
  std::size_t which;
  std::tuple<Parts...> parts;

  [[gnu::always_inline]] void write(Cursor& c) const {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((which == I ? (std::get<I>(parts).write(c), true) : false) || ...);
    }
    (std::index_sequence_for<Parts...>{});
  }
};

template <typename... Parts>
[[gnu::always_inline]] inline OneOf<Parts...> one_of(std::size_t which, const Parts&... parts) {
  return {which, {parts...}};
}

// Writes the parts, one after the other, into the room of all of them.
template <typename... Parts>
[[gnu::always_inline]] inline void print_block(Output& out, const Parts&... parts) {
  constexpr Room room = (Room{} + ... + Parts::room);
  Cursor c = begin_write<room.bytes()>(out);
  (parts.write(c), ...);
  end_write(out, c);
}

// Writes one line of format F piece by piece, for texts of any length.
template <LineFormat F, typename... Args>
inline void put_line(Output& out, const Args&... args) {
  line_detail::OutputSink sink{out};
  line_detail::write_pieces<F>(sink, args...);
}

} // namespace zudezuv
