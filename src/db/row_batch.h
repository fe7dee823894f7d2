// Rows on their way from the walks' printers to the one thread that writes
// the database: each row is its statement's number and its values, packed
// one after the other into a batch of bytes that goes over as a whole, so
// that nothing is allocated per row. The writer binds each value where it
// lies in the batch.
#pragma once

#include "db/schema.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zudezuv::db {

// What a value of a row is. Besides the values themselves, the writer
// gives a few: the ids that it alone can number in the order of the rows.
enum class ValueTag : std::uint8_t {
  null,
  integer,
  text,
  blob,
  new_record_id,  // the next id of the notes, entries and lines, which share one sequence
  last_record_id, // the id given last so
  new_thread_id,  // the next id of the threads
  thread_of,      // the id of the thread of base-note entry N of this data set (N follows)
  end_of_row,
};

class BatchWriter {
public:
  explicit BatchWriter(std::string& bytes) : bytes_(bytes) {}

  void begin(Statement statement) { put_byte(static_cast<std::uint8_t>(statement)); }
  void end() { put_tag(ValueTag::end_of_row); }

  void null() { put_tag(ValueTag::null); }
  void integer(std::int64_t value) {
    put_tag(ValueTag::integer);
    put_number(static_cast<std::uint64_t>(value));
  }
  void boolean(bool value) { integer(value ? 1 : 0); }
  void text(std::string_view utf8) { put_bytes(ValueTag::text, utf8); }
  void blob(std::string_view bytes) { put_bytes(ValueTag::blob, bytes); }
  // Null when `value` is empty, else as text.
  void text_or_null(std::string_view utf8, bool present) { present ? text(utf8) : null(); }
  void tag(ValueTag tag) { put_tag(tag); }
  void thread_of(std::int64_t entry) {
    put_tag(ValueTag::thread_of);
    put_number(static_cast<std::uint64_t>(entry));
  }

  std::size_t size() const { return bytes_.size(); }

private:
  void put_byte(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
  void put_tag(ValueTag tag) { put_byte(static_cast<std::uint8_t>(tag)); }
  void put_number(std::uint64_t value) {
    char b[8];
    std::memcpy(b, &value, 8);
    bytes_.append(b, 8);
  }
  void put_bytes(ValueTag tag, std::string_view bytes) {
    put_tag(tag);
    put_number(bytes.size());
    bytes_.append(bytes);
  }

  std::string& bytes_;
};

// Reads a batch back, value by value.
class BatchReader {
public:
  explicit BatchReader(std::string_view bytes)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool at_end() const { return p_ == end_; }
  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(*p_++);
  }
  ValueTag tag() { return static_cast<ValueTag>(byte()); }
  std::uint64_t number() {
    need(8);
    std::uint64_t value;
    std::memcpy(&value, p_, 8);
    p_ += 8;
    return value;
  }
  std::string_view bytes() {
    const std::uint64_t n = number();
    need(n);
    std::string_view value(p_, n);
    p_ += n;
    return value;
  }

private:
  void need(std::uint64_t n) const {
    if (static_cast<std::uint64_t>(end_ - p_) < n)
      throw std::logic_error("a batch of rows ends inside a row");
  }

  const char* p_;
  const char* end_;
};

} // namespace zudezuv::db
