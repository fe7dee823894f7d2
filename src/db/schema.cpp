/*
 * Holds the database's SQL as constant text and builds the one-row INSERT statements that fill its
 * tables. One script creates the tables, the search source view and the full-text table, and must
 * run on an empty database before any insert is prepared; the other adds indexes and reporting
 * views and belongs after the rows. Between the two, each row arrives in a batch as a statement
 * number and bare values, so the number picks a table here and the order of its column list
 * decides where each value lands. Nothing here changes at run time, so the calls share no state
 * and may come from different threads.
 */
#include "db/schema.h"

#include <algorithm>

namespace zudezuv::db {
namespace {

// Each text of the host's files is a column of the text as UTF-8 and, when
// that UTF-8 does not give the stored bytes back exactly, a column NAME_bytes
// of those bytes; a counted field's count byte is NAME_count where it
// exceeds its slot. A date is ISO 8601 text, NULL where the stored word is
// no date, the word then in NAME_stored. NAME_search is the text's search
// form where that differs from the text.
constexpr std::string_view tables = R"sql(
CREATE TABLE host (
  format TEXT NOT NULL,                 -- 'zudezuv-host db'
  schema_version INTEGER NOT NULL,      -- as PRAGMA user_version
  tool_version TEXT NOT NULL,
  export_format_version INTEGER NOT NULL, -- of the JSON export whose fields it keeps
  root TEXT NOT NULL, root_bytes BLOB   -- ROOT as given
);
CREATE TABLE directories (
  role TEXT PRIMARY KEY,                -- 'bbs', 'others', 'filer', 'talk'
  found TEXT NOT NULL,                  -- 'exact', 'other_case', 'given', 'ambiguous', 'missing'
  path TEXT, path_bytes BLOB            -- NULL when none was used
);
CREATE TABLE data_sets (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,                   -- 'notes', 'library', 'talk'
  name TEXT NOT NULL, name_bytes BLOB,  -- board name, library directory, room
  command TEXT NOT NULL,                -- the zudezuv-json command that exports it
  status TEXT NOT NULL                  -- 'complete', 'partial_records', 'files_missing', 'read_error'
);
CREATE TABLE files (
  id INTEGER PRIMARY KEY,
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  role TEXT NOT NULL,                   -- 'note_index', 'line_file', ...
  path TEXT NOT NULL, path_bytes BLOB,  -- as the walk made it
  read_path TEXT, read_path_bytes BLOB, -- as read (found in other case); NULL when not tried
  opened INTEGER,                       -- 1, 0; NULL when not tried
  size INTEGER,
  modified TEXT, modified_ns INTEGER,   -- UTC
  sha256 TEXT,
  error TEXT,                           -- why it was not opened or not digested
  read_error TEXT, read_to INTEGER      -- a read that failed, and where
);
CREATE TABLE boards (
  data_set_id INTEGER PRIMARY KEY REFERENCES data_sets (id),
  name TEXT NOT NULL, name_bytes BLOB,
  bbs_dir TEXT NOT NULL, bbs_dir_bytes BLOB,
  others_dir TEXT NOT NULL, others_dir_bytes BLOB,
  display_name TEXT NOT NULL, display_name_bytes BLOB, -- from ALIAS.BBS
  title TEXT NOT NULL, title_bytes BLOB -- the first line of NAME.MSG
);
CREATE TABLE threads (
  id INTEGER PRIMARY KEY,
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  entry INTEGER NOT NULL,               -- its base-note entry, from 0 in NAME.BAS
  base_record INTEGER NOT NULL,         -- the record of its base note in NAME.IDX
  other_bytes BLOB NOT NULL,            -- the entry's other four bytes
  head_read INTEGER NOT NULL            -- 1 when that record is there whole
);
CREATE TABLE notes (
  id INTEGER PRIMARY KEY,               -- shared with entries and lines: the rowid of search
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  thread_id INTEGER REFERENCES threads (id), -- NULL: reached by no thread
  record_number INTEGER NOT NULL,       -- in NAME.IDX
  thread_head INTEGER NOT NULL,
  reached INTEGER NOT NULL,             -- 0: a record no thread reaches, after the threads
  listing_number INTEGER,               -- the number the listing shows it under
  title TEXT NOT NULL, title_bytes BLOB, title_count INTEGER,
  written TEXT,                         -- date and time, 'YYYY-MM-DDThh:mm:ss'
  date TEXT, date_stored INTEGER,
  time TEXT, time_stored INTEGER,
  author_id TEXT NOT NULL, author_id_bytes BLOB, author_id_count INTEGER,
  author_name TEXT NOT NULL, author_name_bytes BLOB, author_name_count INTEGER, -- the handle
  text_offset INTEGER NOT NULL,
  text_length INTEGER NOT NULL,
  text_length_stored INTEGER NOT NULL,
  kind TEXT NOT NULL, kind_bytes BLOB, kind_count INTEGER, -- 'Bas', 'Res'
  response_count INTEGER NOT NULL,
  next_record INTEGER NOT NULL,
  note_number INTEGER NOT NULL,
  deleted INTEGER NOT NULL, deleted_byte INTEGER, -- the byte where it is not 0 or 1
  closed INTEGER NOT NULL, closed_byte INTEGER,
  author_write_only INTEGER NOT NULL, author_write_only_byte INTEGER,
  text TEXT NOT NULL, text_bytes BLOB,
  text_read INTEGER NOT NULL,           -- the bytes of the text NAME.CMP holds
  title_search TEXT, text_search TEXT
);
CREATE TABLE libraries (
  data_set_id INTEGER PRIMARY KEY REFERENCES data_sets (id),
  library_dir TEXT NOT NULL, library_dir_bytes BLOB
);
CREATE TABLE entries (
  id INTEGER PRIMARY KEY,               -- shared with notes and lines: the rowid of search
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  record_number INTEGER NOT NULL,       -- in FILER.IDX
  listed INTEGER NOT NULL,              -- 0: numbered 0, which the listings pass over
  number INTEGER NOT NULL,
  type TEXT NOT NULL, type_bytes BLOB,
  filename TEXT NOT NULL, filename_bytes BLOB, filename_count INTEGER,
  date TEXT, date_stored INTEGER,
  author_id TEXT NOT NULL, author_id_bytes BLOB, author_id_count INTEGER,
  author_name TEXT NOT NULL, author_name_bytes BLOB, author_name_count INTEGER,
  description_offset INTEGER NOT NULL,
  description_length INTEGER NOT NULL,
  desc TEXT NOT NULL, desc_bytes BLOB, desc_count INTEGER, -- the one-line description
  access INTEGER NOT NULL,
  kind TEXT NOT NULL, kind_bytes BLOB, kind_count INTEGER,
  size INTEGER NOT NULL,
  stamp TEXT,                           -- the file's date and time
  stamp_date TEXT, stamp_date_stored INTEGER,
  stamp_time TEXT, stamp_time_stored INTEGER,
  description TEXT NOT NULL, description_bytes BLOB, -- from FILER.CMP
  description_read INTEGER NOT NULL,
  desc_search TEXT, description_search TEXT
);
CREATE TABLE rooms (
  data_set_id INTEGER PRIMARY KEY REFERENCES data_sets (id),
  room TEXT NOT NULL, room_bytes BLOB,
  talk_dir TEXT NOT NULL, talk_dir_bytes BLOB,
  title TEXT, title_bytes BLOB, title_count INTEGER, -- NULL: no room header
  line_count INTEGER,
  label TEXT, label_bytes BLOB, label_count INTEGER  -- NULL: no user file header
);
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  record_number INTEGER NOT NULL,       -- in the user file, whose record 0 is its header
  user_id TEXT NOT NULL, user_id_bytes BLOB, user_id_count INTEGER,
  user_name TEXT NOT NULL, user_name_bytes BLOB,
  user_name_count INTEGER NOT NULL,     -- the count byte as stored
  flags INTEGER NOT NULL,
  mark_s INTEGER NOT NULL, mark_k INTEGER NOT NULL, mark_l INTEGER NOT NULL
);
CREATE TABLE lines (
  id INTEGER PRIMARY KEY,               -- shared with notes and entries: the rowid of search
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  record_number INTEGER NOT NULL,       -- in the line file, from 1
  speaker_id TEXT NOT NULL, speaker_id_bytes BLOB, speaker_id_count INTEGER,
  spoken TEXT,                          -- date and time
  date TEXT, date_stored INTEGER,
  time TEXT, time_stored INTEGER,
  text TEXT NOT NULL, text_bytes BLOB, text_count INTEGER,
  text_search TEXT
);
CREATE TABLE partial_records (
  id INTEGER PRIMARY KEY,
  data_set_id INTEGER NOT NULL REFERENCES data_sets (id),
  file TEXT NOT NULL,                   -- the file's role
  offset INTEGER NOT NULL,
  bytes BLOB NOT NULL                   -- what follows its last whole record
);
-- The texts searched, in their search form (NFKC); see the manual.
CREATE VIEW search_source AS
  SELECT id, 'note' AS kind, data_set_id,
         coalesce(title_search, title) AS title, coalesce(text_search, text) AS text FROM notes
  UNION ALL
  SELECT id, 'entry', data_set_id,
         coalesce(desc_search, desc), coalesce(description_search, description) FROM entries
  UNION ALL
  SELECT id, 'line', data_set_id, NULL, coalesce(text_search, text) FROM lines;
CREATE VIRTUAL TABLE search USING fts5 (
  kind UNINDEXED, data_set_id UNINDEXED, title, text,
  content = 'search_source', content_rowid = 'id', tokenize = 'trigram'
);
-- Its segments merged sixteen at a time, not four: a trigram index is
-- several times its text, and merging over and over writes it many times.
-- Its pending terms flushed at 4 MiB: Japanese text has so many distinct
-- trigrams that a larger table of them is slower to fill (twice as slow at
-- 32 MiB), where ASCII text gains little.
INSERT INTO search (search, rank) VALUES ('hashsize', 4194304);
INSERT INTO search (search, rank) VALUES ('automerge', 16);
)sql";

// Kept apart from the tables so that the rows go in without an index to maintain, and each index
// is built once over the finished table. The unique index on threads is therefore checked late:
// two threads of one data set with the same entry make its creation fail after the rows are in.
// Both views join data_sets, so rows whose data set has no row there do not show. A line's handle
// is that of the user with the lowest record number among those of its ID in the same room, or
// NULL. A note dated '1994-05-17' counts under '1994-05'.
constexpr std::string_view indexes = R"sql(
CREATE INDEX files_by_data_set ON files (data_set_id);
CREATE UNIQUE INDEX threads_by_entry ON threads (data_set_id, entry);
CREATE INDEX notes_by_thread ON notes (thread_id);
CREATE INDEX notes_by_author ON notes (author_id);
CREATE INDEX notes_by_date ON notes (data_set_id, date);
CREATE INDEX entries_by_data_set ON entries (data_set_id, record_number);
CREATE INDEX entries_by_author ON entries (author_id);
CREATE INDEX users_by_data_set ON users (data_set_id, user_id);
CREATE INDEX lines_by_speaker ON lines (speaker_id);
CREATE INDEX lines_by_date ON lines (data_set_id, date);
CREATE INDEX partial_records_by_data_set ON partial_records (data_set_id);
-- What each person wrote or said, across the host: notes, library entries
-- and talk lines, under the ID they wrote under.
CREATE VIEW contributions AS
  SELECT 'note' AS kind, n.id, n.data_set_id, d.name AS data_set, n.author_id AS person_id,
         n.author_name AS handle, n.written AS at, n.title, n.text
    FROM notes n JOIN data_sets d ON d.id = n.data_set_id
  UNION ALL
  SELECT 'entry', e.id, e.data_set_id, d.name, e.author_id, e.author_name, e.stamp,
         e.filename, e.description
    FROM entries e JOIN data_sets d ON d.id = e.data_set_id
  UNION ALL
  SELECT 'line', l.id, l.data_set_id, d.name, l.speaker_id,
         (SELECT u.user_name FROM users u
           WHERE u.data_set_id = l.data_set_id AND u.user_id = l.speaker_id
           ORDER BY u.record_number LIMIT 1),
         l.spoken, NULL, l.text
    FROM lines l JOIN data_sets d ON d.id = l.data_set_id;
-- The notes each board's threads hold, month by month.
CREATE VIEW notes_per_month AS
  SELECT n.data_set_id, d.name AS board, substr(n.date, 1, 7) AS month, count(*) AS notes
    FROM notes n JOIN data_sets d ON d.id = n.data_set_id
   WHERE n.reached AND n.date IS NOT NULL
   GROUP BY n.data_set_id, month;
)sql";

// The part of an INSERT that differs from table to table. Both members are views that own nothing,
// so they must refer to text that outlives them, as the string literals below do.
struct Insert {
  std::string_view table;
  // Names parted by single commas, with none at the end, since the number of placeholders is taken
  // from the commas. Values are matched to these names by position alone: swapping two names
  // without swapping the values packed for them stores each under the other's column, with no
  // error where the types and constraints allow it.
  std::string_view columns;
};

// Indexed by the numeric value of Statement, so the order here must be that of the enumeration:
// index 2 gives data_sets, index 13 gives search. An entry too many does not compile, but one too
// few leaves an empty pair at the end, whose INSERT SQLite refuses. The lists of files, users and
// partial_records leave out id, which SQLite then numbers itself; notes, entries and lines name it
// because they share one sequence. The search row takes the id of its note, entry or line as
// rowid, because the full-text table reads its content back from search_source by that id.
constexpr Insert inserts[statement_count] = {
    {"host", "format, schema_version, tool_version, export_format_version, root, root_bytes"},
    {"directories", "role, found, path, path_bytes"},
    {"data_sets", "id, kind, name, name_bytes, command, status"},
    {"files", "data_set_id, role, path, path_bytes, read_path, read_path_bytes, opened, size, "
              "modified, modified_ns, sha256, error, read_error, read_to"},
    {"boards", "data_set_id, name, name_bytes, bbs_dir, bbs_dir_bytes, others_dir, "
               "others_dir_bytes, display_name, display_name_bytes, title, title_bytes"},
    {"threads", "id, data_set_id, entry, base_record, other_bytes, head_read"},
    {"notes",
     "id, data_set_id, thread_id, record_number, thread_head, reached, listing_number, "
     "title, title_bytes, title_count, written, date, date_stored, time, time_stored, "
     "author_id, author_id_bytes, author_id_count, author_name, author_name_bytes, "
     "author_name_count, text_offset, text_length, text_length_stored, kind, kind_bytes, "
     "kind_count, response_count, next_record, note_number, deleted, deleted_byte, closed, "
     "closed_byte, author_write_only, author_write_only_byte, text, text_bytes, text_read, "
     "title_search, text_search"},
    {"libraries", "data_set_id, library_dir, library_dir_bytes"},
    {"entries",
     "id, data_set_id, record_number, listed, number, type, type_bytes, filename, "
     "filename_bytes, filename_count, date, date_stored, author_id, author_id_bytes, "
     "author_id_count, author_name, author_name_bytes, author_name_count, description_offset, "
     "description_length, desc, desc_bytes, desc_count, access, kind, kind_bytes, kind_count, "
     "size, stamp, stamp_date, stamp_date_stored, stamp_time, stamp_time_stored, description, "
     "description_bytes, description_read, desc_search, description_search"},
    {"rooms", "data_set_id, room, room_bytes, talk_dir, talk_dir_bytes, title, title_bytes, "
              "title_count, line_count, label, label_bytes, label_count"},
    {"users", "data_set_id, record_number, user_id, user_id_bytes, user_id_count, user_name, "
              "user_name_bytes, user_name_count, flags, mark_s, mark_k, mark_l"},
    {"lines", "id, data_set_id, record_number, speaker_id, speaker_id_bytes, speaker_id_count, "
              "spoken, date, date_stored, time, time_stored, text, text_bytes, text_count, "
              "text_search"},
    {"partial_records", "data_set_id, file, offset, bytes"},
    {"search", "rowid, kind, data_set_id, title, text"},
};

} // namespace

// Gives, for partial_records, "INSERT INTO partial_records (data_set_id, file, offset, bytes)
// VALUES (?, ?, ?, ?)". The names go in unquoted, so each must be one that SQLite takes bare, as
// it does the keyword desc in entries. The values never enter the text, so one prepared statement
// can serve every row of its table.
std::string insert_sql(Statement statement) {
  // There is no range check: a value at or past statement_count would read beyond the array.
  const Insert& insert = inserts[static_cast<std::size_t>(statement)];
  // One more than the commas: the list of libraries has two and so three columns. An empty list
  // would still count as one.
  const auto count = std::count(insert.columns.begin(), insert.columns.end(), ',') + 1;
  // The first placeholder is written here, so that the loop can put a separator before each later
  // one and none is left over. The views are made into strings because a string and a view do not
  // join with +.
  std::string sql = "INSERT INTO " + std::string(insert.table) + " (" +
                    std::string(insert.columns) + ") VALUES (?";
  // Starts at 1 for the placeholder already there: four columns add three more, a single column
  // adds none.
  for (std::ptrdiff_t i = 1; i < count; ++i)
    sql += ", ?";
  return sql + ")";
}

// The view covers a whole literal, so it lasts as long as the program and a zero byte follows it,
// which a C interface taking the script as a plain string needs. The script is many statements and
// must be run to its end: the last two store settings in the search table created just before
// them. No statement says IF NOT EXISTS, so a second run fails. The data set's row comes after the
// rows that refer to it, so enforcing the REFERENCES clauses at each insert would refuse those
// rows. SQLite keeps the comments inside a CREATE statement in the database, so editing them
// changes the file made.
std::string_view tables_sql() {
  return tables;
}

// To be run once, after the script of the tables, whose tables it names. It has the same lifetime
// and closing zero byte as that script. Until it has run, the rows can be read but contributions
// and notes_per_month do not exist.
std::string_view indexes_sql() {
  return indexes;
}

} // namespace zudezuv::db
