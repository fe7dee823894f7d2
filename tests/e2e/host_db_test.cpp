// zudezuv-host db: the database of a host against its export, row by row
// and field by field, and its texts against the raw files; the same .dump
// whatever the number of jobs; its full-text index in the search form;
// hostile names and texts stored as they are; and no FILE, nor anything
// beside it, after a run that did not end well.
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

ToolRun run_host(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(ZUDEZUV_HOST_BINARY, args, options);
}

// One value of a row: its type as SQLite gives it, and its number or bytes.
struct Value {
  int type = SQLITE_NULL;
  std::int64_t number = 0;
  std::string bytes;

  bool null() const { return type == SQLITE_NULL; }
};
using Row = std::map<std::string, Value>;

// A database opened read-only, for the tests' questions.
class Database {
public:
  explicit Database(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
        << path;
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The rows of `sql`, its `?` bound to the texts of `params`.
  std::vector<Row> rows(const std::string& sql, const std::vector<std::string>& params = {}) {
    sqlite3_stmt* statement = nullptr;
    std::vector<Row> rows;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    for (std::size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), params[i].data(),
                        static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        Value value;
        value.type = sqlite3_column_type(statement, c);
        if (value.type == SQLITE_INTEGER)
          value.number = sqlite3_column_int64(statement, c);
        if (value.type == SQLITE_TEXT || value.type == SQLITE_BLOB) {
          const auto* p = static_cast<const char*>(sqlite3_column_blob(statement, c));
          value.bytes.assign(p == nullptr ? "" : p,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
        }
        row[sqlite3_column_name(statement, c)] = value;
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  Value one(const std::string& sql, const std::vector<std::string>& params = {}) {
    const std::vector<Row> found = rows(sql, params);
    return found.empty() || found[0].empty() ? Value{} : found[0].begin()->second;
  }

private:
  sqlite3* db_ = nullptr;
};

std::string unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::vector<json> json_lines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(json::parse(line));
  return lines;
}

// A board, a library and a room whose records hold what the export keeps
// beyond the listings: counts past their slots, dates and times that are
// none, flag bytes with other bits, texts whose UTF-8 does not give their
// bytes back (and a NUL inside one), records no thread reaches, entries
// numbered 0, and the partial last records of the record files.
void write_damaged_data_sets(const fs::path& root) {
  using namespace fixture;
  const std::string odd_text =
      std::string("A\0B", 3) + "\x80" + "\xED\x40" + cp932("です") + "\r\n";
  NoteFileBytes board =
      lay_out_notes({{{.title = "Damaged",
                       .year = 1996,
                       .month = 13,
                       .day = 1,
                       .hours = 25,
                       .author_id = "X",
                       .kind = "Bas",
                       .next_record = 1,
                       .deleted = 0x02},
                      odd_text},
                     {{.title = cp932("返信"),
                       .year = 1996,
                       .month = 2,
                       .day = 29,
                       .kind = "Res",
                       .deleted = 0x03},
                      cp932("ひらがな\r\n")},
                     {{.title = "Nobody", .year = 2000, .month = 1, .day = 1}, "lost\r\n"}},
                    {0, 5});
  board.idx[0] = 50; // the title's count past its 40-byte slot
  board.idx += "0123456789";
  board.bas += "xyz";
  write_note_file_set(root / "BBS", "DAMAGED", board);

  LibraryFiles library =
      lay_out_library({{.number = 0,
                        .type = 'B',
                        .filename = "HIDDEN.LZH",
                        .date = date_word(1999, 2, 30),
                        .description = "unlisted"},
                       {.number = 7,
                        .type = '\x81',
                        .filename = cp932("名前.TXT"),
                        .desc = "\x87\x90",
                        .stamp_time = static_cast<std::uint16_t>(31 << 11),
                        .stamp_date = date_word(2001, 1, 1),
                        .description = std::string("a\x80z\r\n") + cp932("説明")}});
  library.index[3] = 45; // the file name's count past its slot
  library.index += "tail";
  write_library_files(root / "FILER" / "DAMAGED", library);

  std::string lines =
      talk_line_file("Damaged", std::vector<TalkLine>{{"alice", {2000, 1, 1, 10, 0, 0}, "\x80\xFF"},
                                                      {"bob", {2000, 1, 1, 24, 0, 0}, "ok"}});
  lines[talk_line_size] = 9; // the first speaker's count past its 8-byte slot
  std::string users = talk_user_file("label", std::vector<TalkUser>{{"alice", "Alice", 0xFF}});
  users[talk_user_size + 13] = 20; // the name's count past its slot
  write_talk_room(root / "TALK", "9", lines + "12", users + "3");
}

// The host of the fixture and the damaged data sets, its export and its
// database.
struct HostAndDatabase {
  fixture::TempDir host, work;
  ToolRun exported, written;
  std::string out, file;

  explicit HostAndDatabase(const std::string& jobs = "4") {
    fixture::write_fixture_host(host.path);
    write_damaged_data_sets(host.path);
    out = work.dir() + "OUT";
    file = work.dir() + "host.sqlite";
    exported = run_host({"export", "-q", "-j", jobs, host.dir(), out});
    written = run_host({"db", "-q", "-j", jobs, host.dir(), file});
  }
};

// How a key of the export's records is kept in the database.
enum class Kind {
  number,   // an integer or a boolean, the same
  text,     // a text of the host's files: its column, NAME_bytes and NAME_count beside it
  local,    // a word or a path: its column and NAME_bytes
  hex,      // bytes in hex, a BLOB
  date,     // {"iso", year, month, day}: ISO text or NULL, and NAME_stored
  time,     // {"iso", hours, minutes, seconds}
  datetime, // ISO text or null
  flag,     // a flag's byte: NAME_byte where it is not the flag
  plain,    // a name of the export's own, the same text
};

struct Key {
  const char* key;    // in the export
  const char* column; // in the database
  Kind kind;
};

std::uint16_t word_of_date(const json& date) {
  return fixture::date_word(date["year"], date["month"], date["day"]);
}

std::uint16_t word_of_time(const json& time) {
  return static_cast<std::uint16_t>(time["hours"].get<int>() << 11 |
                                    time["minutes"].get<int>() << 5 |
                                    time["seconds"].get<int>() / 2);
}

// Checks `row` against the export's `record`, key by key.
void expect_row(const json& record, const Row& row, const std::vector<Key>& keys,
                const std::string& where) {
  auto column = [&](const std::string& name) {
    const auto at = row.find(name);
    EXPECT_NE(at, row.end()) << where << ": no column " << name;
    return at == row.end() ? Value{} : at->second;
  };
  for (const Key& k : keys) {
    const std::string what = where + " " + k.key;
    const json& value = record.at(k.key);
    const Value got = column(k.column);
    switch (k.kind) {
    case Kind::number:
      if (value.is_null())
        EXPECT_TRUE(got.null()) << what;
      else
        EXPECT_EQ(got.number, value.is_boolean() ? value.get<bool>() : value.get<std::int64_t>())
            << what;
      break;
    case Kind::text:
    case Kind::local: {
      if (value.is_null()) {
        EXPECT_TRUE(got.null()) << what;
        break;
      }
      EXPECT_EQ(got.type, SQLITE_TEXT) << what;
      EXPECT_EQ(got.bytes, value.get<std::string>()) << what;
      const Value bytes = column(std::string(k.column) + "_bytes");
      const std::string bytes_key = std::string(k.key) + "_bytes";
      if (record.contains(bytes_key)) {
        EXPECT_EQ(bytes.type, SQLITE_BLOB) << what;
        EXPECT_EQ(bytes.bytes, unhex(record[bytes_key])) << what;
      } else {
        EXPECT_TRUE(bytes.null()) << what << "_bytes";
      }
      if (k.kind == Kind::text && row.count(std::string(k.column) + "_count") != 0) {
        const Value count = column(std::string(k.column) + "_count");
        const std::string count_key = std::string(k.key) + "_count";
        if (record.contains(count_key))
          EXPECT_EQ(count.number, record[count_key].get<std::int64_t>()) << what;
        else
          EXPECT_TRUE(count.null()) << what << "_count";
      }
      break;
    }
    case Kind::hex:
      EXPECT_EQ(got.type, SQLITE_BLOB) << what;
      EXPECT_EQ(got.bytes, unhex(value)) << what;
      break;
    case Kind::date:
    case Kind::time: {
      const Value stored = column(std::string(k.column) + "_stored");
      if (value["iso"].is_null()) {
        EXPECT_TRUE(got.null()) << what;
        EXPECT_EQ(stored.number, k.kind == Kind::date ? word_of_date(value) : word_of_time(value))
            << what;
      } else {
        EXPECT_EQ(got.bytes, value["iso"].get<std::string>()) << what;
        EXPECT_TRUE(stored.null()) << what;
      }
      break;
    }
    case Kind::datetime:
      if (value.is_null())
        EXPECT_TRUE(got.null()) << what;
      else
        EXPECT_EQ(got.bytes, value.get<std::string>()) << what;
      break;
    case Kind::flag: {
      const Value byte = column(std::string(k.column) + "_byte");
      EXPECT_EQ(byte.null() ? got.number : byte.number, value.get<std::int64_t>()) << what;
      break;
    }
    case Kind::plain:
      EXPECT_EQ(got.bytes, value.get<std::string>()) << what;
      break;
    }
  }
}

const std::vector<Key> note_keys = {
    {"base_note_entry", "entry", Kind::number},
    {"base_record", "base_record", Kind::number},
    {"record_number", "record_number", Kind::number},
    {"thread_head", "thread_head", Kind::number},
    {"reached", "reached", Kind::number},
    {"listing_number", "listing_number", Kind::number},
    {"title", "title", Kind::text},
    {"note_time", "time", Kind::time},
    {"note_date", "date", Kind::date},
    {"note_datetime", "written", Kind::datetime},
    {"author_id", "author_id", Kind::text},
    {"author_name", "author_name", Kind::text},
    {"text_offset", "text_offset", Kind::number},
    {"text_length", "text_length", Kind::number},
    {"text_length_stored", "text_length_stored", Kind::number},
    {"note_kind", "kind", Kind::text},
    {"response_count", "response_count", Kind::number},
    {"next_record", "next_record", Kind::number},
    {"note_number", "note_number", Kind::number},
    {"deleted", "deleted", Kind::number},
    {"deleted_byte", "deleted", Kind::flag},
    {"closed", "closed", Kind::number},
    {"closed_byte", "closed", Kind::flag},
    {"author_write_only", "author_write_only", Kind::number},
    {"author_write_only_byte", "author_write_only", Kind::flag},
    {"text", "text", Kind::text},
    {"text_read", "text_read", Kind::number},
};
const std::vector<Key> thread_keys = {
    {"base_note_entry", "entry", Kind::number},
    {"base_record", "base_record", Kind::number},
    {"other_bytes", "other_bytes", Kind::hex},
    {"head_read", "head_read", Kind::number},
};
const std::vector<Key> entry_keys = {
    {"record_number", "record_number", Kind::number},
    {"listed", "listed", Kind::number},
    {"number", "number", Kind::number},
    {"type", "type", Kind::text},
    {"filename", "filename", Kind::text},
    {"date", "date", Kind::date},
    {"author_id", "author_id", Kind::text},
    {"author_name", "author_name", Kind::text},
    {"description_offset", "description_offset", Kind::number},
    {"description_length", "description_length", Kind::number},
    {"desc", "desc", Kind::text},
    {"access", "access", Kind::number},
    {"kind", "kind", Kind::text},
    {"size", "size", Kind::number},
    {"stamp_date", "stamp_date", Kind::date},
    {"stamp_time", "stamp_time", Kind::time},
    {"stamp_datetime", "stamp", Kind::datetime},
    {"description", "description", Kind::text},
    {"description_read", "description_read", Kind::number},
};
const std::vector<Key> user_keys = {
    {"record_number", "record_number", Kind::number},
    {"user_id", "user_id", Kind::text},
    {"user_name", "user_name", Kind::text},
    {"user_name_count", "user_name_count", Kind::number},
    {"user_flags", "flags", Kind::number},
    {"mark_s", "mark_s", Kind::number},
    {"mark_k", "mark_k", Kind::number},
    {"mark_l", "mark_l", Kind::number},
};
const std::vector<Key> line_keys = {
    {"record_number", "record_number", Kind::number},
    {"speaker_id", "speaker_id", Kind::text},
    {"line_time", "time", Kind::time},
    {"line_date", "date", Kind::date},
    {"line_datetime", "spoken", Kind::datetime},
    {"line_text", "text", Kind::text},
};
const std::vector<Key> partial_keys = {
    {"file", "file", Kind::plain},
    {"offset", "offset", Kind::number},
    {"bytes", "bytes", Kind::hex},
};
const std::vector<Key> board_keys = {
    {"name", "name", Kind::local},
    {"bbs_dir", "bbs_dir", Kind::local},
    {"others_dir", "others_dir", Kind::local},
    {"display_name", "display_name", Kind::text},
    {"note_file_title", "title", Kind::text},
};
const std::vector<Key> library_keys = {{"library_dir", "library_dir", Kind::local}};
const std::vector<Key> room_keys = {
    {"room", "room", Kind::local},       {"talk_dir", "talk_dir", Kind::local},
    {"room_title", "title", Kind::text}, {"line_count", "line_count", Kind::number},
    {"room_label", "label", Kind::text},
};

TEST(HostDb, EveryRowIsTheExportsRecordFieldByField) {
  HostAndDatabase h;
  EXPECT_EQ(h.written.status, 3); // chat.MSG and R07.USR are missing, as for the export
  EXPECT_EQ(h.written.status, h.exported.status);
  EXPECT_EQ(h.written.err, h.exported.err);
  Database db(h.file);
  const json manifest = json::parse(fixture::read_file(h.out + "/manifest.json"));
  const json& sets = manifest["data_sets"];
  const std::vector<Row> data_sets = db.rows("SELECT * FROM data_sets ORDER BY id");
  ASSERT_EQ(data_sets.size(), sets.size());
  std::size_t compared = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const json& set = sets[i];
    const std::string id = std::to_string(i + 1);
    const Row& row = data_sets[i];
    EXPECT_EQ(row.at("kind").bytes, set["kind"]);
    EXPECT_EQ(row.at("status").bytes, set["status"]) << set["output"];
    EXPECT_EQ(row.at("command").bytes, set["command"]);
    expect_row(set, row, {{"name", "name", Kind::local}}, "data set " + id);
    // Its files, as the manifest's inputs say.
    const std::vector<Row> files = db.rows(
        "SELECT * FROM files WHERE data_set_id = ? AND opened IS NOT NULL ORDER BY id", {id});
    ASSERT_EQ(files.size(), set["inputs"].size()) << set["output"];
    for (std::size_t f = 0; f < files.size(); ++f) {
      const json& input = set["inputs"][f];
      EXPECT_EQ(files[f].at("opened").number, input["opened"].get<bool>());
      EXPECT_TRUE(files[f].at("read_path").bytes.ends_with(input["path"].get<std::string>()));
      if (input.contains("sha256")) {
        EXPECT_EQ(files[f].at("sha256").bytes, input["sha256"]);
        EXPECT_EQ(files[f].at("size").number, input["size"].get<std::int64_t>());
        EXPECT_EQ(files[f].at("modified").bytes, input["modified"]);
        EXPECT_EQ(files[f].at("modified_ns").number, input["modified_ns"].get<std::int64_t>());
      } else {
        EXPECT_EQ(files[f].at("error").bytes, input["error"]);
      }
    }

    // Every record of its export, in order, against its row.
    const std::vector<json> records =
        json_lines(fixture::read_file(h.out + "/" + set["output"].get<std::string>()));
    std::map<std::string, std::vector<Row>> tables;
    tables["note"] = db.rows("SELECT n.*, t.entry, t.base_record FROM notes n LEFT JOIN threads t "
                             "ON t.id = n.thread_id WHERE n.data_set_id = ? ORDER BY n.id",
                             {id});
    tables["base_note_entry"] =
        db.rows("SELECT * FROM threads WHERE data_set_id = ? ORDER BY id", {id});
    tables["entry"] = db.rows("SELECT * FROM entries WHERE data_set_id = ? ORDER BY id", {id});
    tables["user"] = db.rows("SELECT * FROM users WHERE data_set_id = ? ORDER BY id", {id});
    tables["line"] = db.rows("SELECT * FROM lines WHERE data_set_id = ? ORDER BY id", {id});
    tables["partial"] =
        db.rows("SELECT * FROM partial_records WHERE data_set_id = ? ORDER BY id", {id});
    const std::map<std::string, const std::vector<Key>*> keys = {
        {"note", &note_keys},   {"base_note_entry", &thread_keys},
        {"entry", &entry_keys}, {"user", &user_keys},
        {"line", &line_keys},   {"partial", &partial_keys}};
    std::map<std::string, std::size_t> seen;
    for (const json& record : records) {
      const std::string kind = record["record"];
      if (kind == "data_set") {
        const std::string table = set["kind"] == "notes"     ? "boards"
                                  : set["kind"] == "library" ? "libraries"
                                                             : "rooms";
        const std::vector<Row> own =
            db.rows("SELECT * FROM " + table + " WHERE data_set_id = ?", {id});
        ASSERT_EQ(own.size(), 1u);
        expect_row(record, own[0],
                   table == "boards"      ? board_keys
                   : table == "libraries" ? library_keys
                                          : room_keys,
                   table + " " + id);
        continue;
      }
      ASSERT_EQ(keys.count(kind), 1u) << kind;
      const std::size_t n = seen[kind]++;
      ASSERT_LT(n, tables[kind].size()) << kind << " of " << set["output"];
      expect_row(record, tables[kind][n], *keys.at(kind),
                 std::string(set["output"]) + " " + kind + " " + std::to_string(n));
      ++compared;
    }
    for (const auto& [kind, rows] : tables)
      EXPECT_EQ(rows.size(), seen[kind]) << kind << " of " << set["output"];
  }
  EXPECT_GT(compared, 40u);
}

// Each text whose bytes are not kept gives them back through code page 932,
// and the note texts and descriptions are those of the raw files.
TEST(HostDb, TextsGiveBackTheBytesOfTheFiles) {
  HostAndDatabase h;
  Database db(h.file);
  const struct {
    const char* sql;
    const char* file;
  } texts[] = {
      {"SELECT n.text, n.text_bytes, n.text_offset AS at, n.text_read AS n FROM notes n "
       "JOIN data_sets d ON d.id = n.data_set_id WHERE d.name = 'DAMAGED' AND d.kind = 'notes'",
       "BBS/DAMAGED.CMP"},
      {"SELECT e.description AS text, e.description_bytes AS text_bytes, "
       "e.description_offset AS at, e.description_read AS n FROM entries e "
       "JOIN data_sets d ON d.id = e.data_set_id WHERE d.name = 'DAMAGED'",
       "FILER/DAMAGED/FILER.CMP"},
  };
  std::size_t kept = 0;
  for (const auto& t : texts) {
    const std::string file = fixture::read_file(h.host.path / t.file);
    for (const Row& row : db.rows(t.sql)) {
      const std::string raw = file.substr(static_cast<std::size_t>(row.at("at").number),
                                          static_cast<std::size_t>(row.at("n").number));
      if (row.at("text_bytes").null()) {
        EXPECT_EQ(fixture::cp932(row.at("text").bytes), raw) << t.file;
      } else {
        EXPECT_EQ(row.at("text_bytes").bytes, raw) << t.file;
        ++kept;
      }
    }
  }
  EXPECT_EQ(kept, 2u); // the note's text and the description with a stray byte
  // Every text of every table without its bytes comes back whole.
  for (const char* sql : {"SELECT title AS t FROM notes WHERE title_bytes IS NULL",
                          "SELECT text AS t FROM notes WHERE text_bytes IS NULL",
                          "SELECT desc AS t FROM entries WHERE desc_bytes IS NULL",
                          "SELECT text AS t FROM lines WHERE text_bytes IS NULL",
                          "SELECT user_name AS t FROM users WHERE user_name_bytes IS NULL"}) {
    for (const Row& row : db.rows(sql))
      EXPECT_NO_THROW(fixture::cp932(row.at("t").bytes)) << sql;
  }
  // The NUL inside a text is kept in it.
  EXPECT_EQ(db.one("SELECT count(*) FROM notes WHERE instr(CAST(text AS BLOB), x'00') > 0").number,
            1);
}

TEST(HostDb, TheSameDumpWhateverTheJobsAndAWholeDatabase) {
  HostAndDatabase one("1");
  fixture::TempDir other;
  const ToolRun eight =
      run_host({"db", "-q", "-j", "8", one.host.dir(), other.dir() + "host.sqlite"});
  EXPECT_EQ(eight.status, one.written.status);
  const ToolRun first = run_program("/usr/bin/sqlite3", {one.file, ".dump"});
  const ToolRun second = run_program("/usr/bin/sqlite3", {other.dir() + "host.sqlite", ".dump"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_GT(first.out.size(), 10'000u);
  EXPECT_EQ(first.out, second.out);
  Database db(one.file);
  EXPECT_EQ(db.one("PRAGMA integrity_check").bytes, "ok");
  EXPECT_EQ(db.one("PRAGMA user_version").number, 1);
  EXPECT_EQ(db.one("SELECT schema_version FROM host").number, 1);
  // The full-text index holds what its source view gives.
  EXPECT_EQ(run_program("/usr/bin/sqlite3",
                        {one.file, "INSERT INTO search (search) VALUES ('integrity-check')"})
                .status,
            0);
}

// A data set read long before the writer reaches it (with one job, the
// largest goes first, and it is the last data set) waits in its spill file:
// the same database as with several jobs, every line of it there.
TEST(HostDb, RowsThatWaitForTheWriterGoInTheSame) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  fixture::write_file(work.path / "host" / "TALK" / "R9.IDX", fixture::long_line_file(100'000));
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const std::string file = work.dir() + std::to_string(i) + ".sqlite";
    EXPECT_EQ(run_host({"db", "-q", "-j", i == 0 ? "1" : "3", work.dir() + "host/", file}).status,
              3);
    Database db(file);
    EXPECT_EQ(db.one("SELECT count(*) FROM lines l JOIN data_sets d ON d.id = l.data_set_id "
                     "WHERE d.name = '9'")
                  .number,
              100'000);
    EXPECT_EQ(db.one("SELECT max(record_number) FROM lines").number, 100'000);
    dumps[i] = run_program("/usr/bin/sqlite3", {file, ".dump"}).out;
  }
  EXPECT_GT(dumps[0].size(), 10'000'000u);
  EXPECT_TRUE(dumps[0] == dumps[1]);
}

// Texts in the other width found by a query in the search form, and by
// LIKE for one or two characters.
TEST(HostDb, AQueryInOneWidthFindsTextInTheOther) {
  fixture::TempDir host, work;
  using fixture::cp932;
  fixture::write_note_file_set(
      host.path / "BBS", "B",
      fixture::lay_out_threads({{{{.title = cp932("ﾃﾞｰﾀﾍﾞｰｽ")}, cp932("ＭＯＤＥＭを売ります\r\n")}},
                                {{{.title = "other"}, "nothing\r\n"}}}));
  const std::string file = work.dir() + "h.sqlite";
  ASSERT_EQ(run_host({"db", "-q", host.dir(), file}).status, 3); // no alias list nor title
  Database db(file);
  const struct {
    const char* where;
    std::string query;
    std::int64_t found;
  } cases[] = {
      {"search MATCH ?", "データ", 1},           // full width finds half width
      {"search MATCH ?", "\"データベース\"", 1}, // a phrase longer than three
      {"search MATCH ?", "modem", 1},            // half width, lower case, finds full width
      {"search MATCH ?", "売ります", 1},
      {"search MATCH ?", "ｰﾀﾍ", 0}, // the query itself is not put into the form
      // Fewer than three characters: LIKE on the same table, over its texts
      // (the `+` keeps the index out, which SQLite 3.40 asks for them and
      // then finds nothing).
      {"+title LIKE ?", "%デ%", 1},
      {"+text LIKE ?", "%売り%", 1},
      {"+text LIKE ?", "%ｳ%", 0},
      {"text LIKE ?", "%を売りま%", 1}, // three and more: LIKE through the index
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.one(std::string("SELECT count(*) FROM search WHERE ") + c.where, {c.query}).number,
              c.found)
        << c.where << " " << c.query;
  // The note's own columns keep its text as stored; the search form beside.
  EXPECT_EQ(db.one("SELECT title FROM notes WHERE record_number = 0").bytes, "ﾃﾞｰﾀﾍﾞｰｽ");
  EXPECT_EQ(db.one("SELECT title_search FROM notes WHERE record_number = 0").bytes, "データベース");
  EXPECT_TRUE(db.one("SELECT title_search FROM notes WHERE record_number = 1").null());
}

// Names and texts made to break SQL, and bytes that are no text, go in as
// they are.
TEST(HostDb, HostileNamesAndTextsAreStoredAsTheyAre) {
  fixture::TempDir host, work;
  const std::string board = "x'); DROP TABLE notes; --";
  const std::string text = std::string("'\"; DELETE FROM notes;\0\x82", 25);
  fixture::write_note_file_set(host.path / "BBS", board,
                               fixture::lay_out_threads({{{{.title = "a'b\"c;"}, text}}}));
  // A room is a number: the library's directory takes the quote.
  const std::string library = "1'--";
  fixture::write_library_files(host.path / "FILER" / library,
                               fixture::lay_out_library({{.number = 1, .filename = "F"}}));
  const std::vector<fixture::TalkLine> lines = {{"';", {2000, 1, 1, 0, 0, 0}, "\xFF\x81"}};
  fixture::write_talk_room(host.path / "TALK", "1", fixture::talk_line_file("t", lines),
                           fixture::talk_user_file("l", {}));
  const std::string file = work.dir() + "quote'd;.sqlite";
  const ToolRun run = run_host({"db", "-q", host.dir(), file});
  EXPECT_EQ(run.status, 3);
  Database db(file);
  EXPECT_EQ(db.one("SELECT name FROM data_sets WHERE kind = 'notes'").bytes, board);
  EXPECT_EQ(db.one("SELECT name FROM data_sets WHERE kind = 'library'").bytes, library);
  EXPECT_EQ(db.one("SELECT title FROM notes").bytes, "a'b\"c;");
  EXPECT_EQ(db.one("SELECT text_bytes FROM notes").bytes, text);
  EXPECT_EQ(db.one("SELECT speaker_id FROM lines").bytes, "';");
  EXPECT_EQ(db.one("SELECT text_bytes FROM lines").bytes, "\xFF\x81");
  EXPECT_EQ(db.one("SELECT text FROM lines").bytes, "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(db.one("SELECT count(*) FROM sqlite_schema WHERE name = 'notes'").number, 1);
}

// A board whose name is Shift-JIS, no text of the local file system: its
// name as UTF-8 with U+FFFD, its bytes beside it, its command quoted.
TEST(HostDb, ANameThatIsNoUtf8KeepsItsBytes) {
  fixture::TempDir host, work;
  const std::string name = fixture::cp932("掲示");
  fixture::write_note_file_set(host.path / "BBS", name,
                               fixture::lay_out_threads({{{{.title = "t"}, "x\r\n"}}}));
  const std::string file = work.dir() + "h.sqlite";
  EXPECT_EQ(run_host({"db", "-q", host.dir(), file}).status, 3);
  Database db(file);
  const std::vector<Row> set = db.rows("SELECT name, name_bytes, command FROM data_sets");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].at("name_bytes").bytes, name);
  EXPECT_EQ(set[0].at("name").bytes, "\xEF\xBF\xBD"
                                     "f\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(set[0].at("command").bytes, "zudezuv-json /BA $'\\x8cf\\x8e\\xa6' " + host.dir() +
                                            "BBS/ " + host.dir() + "OTHERS/");
  EXPECT_EQ(db.one("SELECT name_bytes FROM boards").bytes, name);
}

// A read that fails part way (tests/shim/read_faults.cpp): status 3, and
// the data set and its file say so.
TEST(HostDb, AReadErrorIsNamedAndMarked) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  const std::string cmp = work.dir() + "host/BBS/GENERAL.CMP";
  RunOptions failing{.env = {"LD_PRELOAD=" ZUDEZUV_READ_FAULTS,
                             "ASAN_OPTIONS=verify_asan_link_order=0",
                             "ZUDEZUV_FAULT_READ_FILE=" + cmp, "ZUDEZUV_FAULT_READ_AT=3"}};
  const std::string file = work.dir() + "h.sqlite";
  const ToolRun run = run_host({"db", "-q", "-j", "3", work.dir() + "host", file}, failing);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("zudezuv-host: " + cmp + ": read error: Input/output error\n"),
            std::string::npos)
      << run.err;
  Database db(file);
  EXPECT_EQ(db.one("SELECT status FROM data_sets WHERE name = 'GENERAL'").bytes, "read_error");
  const std::vector<Row> failed = db.rows("SELECT role, read_error, read_to FROM files "
                                          "WHERE read_error IS NOT NULL");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].at("role").bytes, "note_text_file");
  EXPECT_EQ(failed[0].at("read_error").bytes, "Input/output error");
  EXPECT_EQ(failed[0].at("read_to").number, 3);
}

// FILE is made only whole: not over one that is there without --force; not
// at all after a write that failed or a run that was stopped; and nothing
// is left beside it.
TEST(HostDb, FileIsMadeWholeOrNotAtAll) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  RunOptions here;
  here.cwd = work.dir();
  auto beside = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  work.write("old.sqlite", "old");
  const ToolRun kept = run_host({"db", "-q", "host/", "old.sqlite"}, here);
  EXPECT_EQ(kept.status, 2);
  EXPECT_EQ(kept.err, "zudezuv-host: old.sqlite: exists (--force replaces it)\n");
  EXPECT_EQ(fixture::read_file(work.path / "old.sqlite"), "old");
  const ToolRun forced = run_host({"db", "-q", "--force", "host/", "old.sqlite"}, here);
  EXPECT_EQ(forced.status, 3);
  EXPECT_EQ(Database(work.dir() + "old.sqlite").one("PRAGMA integrity_check").bytes, "ok");
  EXPECT_EQ(beside(), (std::vector<std::string>{"host", "old.sqlite"}));

  const ToolRun inside = run_host({"db", "-q", "host/", "host/x.sqlite"}, here);
  EXPECT_EQ(inside.status, 2);
  EXPECT_FALSE(fs::exists(work.path / "host" / "x.sqlite"));

  const std::string command =
      std::string("ulimit -f 8; exec '") + ZUDEZUV_HOST_BINARY + "' db -q -j 2 host/ new.sqlite";
  const ToolRun failed = run_program("/bin/sh", {"-c", "trap '' XFSZ; " + command}, here);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("zudezuv-host: new.sqlite: write error: "), std::string::npos)
      << failed.err;
  EXPECT_EQ(beside(), (std::vector<std::string>{"host", "old.sqlite"}));
}

TEST(HostDb, AnInterruptedRunLeavesNothing) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  fixture::write_file(work.path / "host" / "TALK" / "R9.IDX", fixture::long_line_file(400'000));
  const std::string script = std::string("'") + ZUDEZUV_HOST_BINARY +
                             "' db -j 1 host/ h.sqlite & pid=$!\n"
                             "until [ -s .h.sqlite.incomplete-* ]; do :; done\n"
                             "kill -TERM $pid; wait $pid; echo $?\n";
  RunOptions here;
  here.cwd = work.dir();
  const ToolRun run = run_program("/bin/sh", {"-c", script}, here);
  EXPECT_EQ(run.out, "143\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work.path))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"host"});
}

} // namespace
} // namespace zudezuv::e2e
