// The database's schema: its tables, views, indexes and full-text index,
// and the one statement that fills each table. Raised, in schema_version,
// whenever the schema changes; a later version only adds to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zudezuv::db {

inline constexpr int schema_version = 1;

// The statements that rows are written by, one per table.
enum class Statement : std::uint8_t {
  host,
  directory,
  data_set,
  file,
  board,
  thread,
  note,
  library,
  entry,
  room,
  user,
  line,
  partial_record,
  search,
};
inline constexpr std::size_t statement_count = 14;

// The INSERT of `statement`, its columns in the order its rows give them.
std::string insert_sql(Statement statement);

// The tables, made before the first row.
std::string_view tables_sql();

// The indexes and views, made after the last row (an index is made faster
// at once than row by row).
std::string_view indexes_sql();

} // namespace zudezuv::db
