// The database's printers of the three walks: each writes the rows of one
// data set (its board, library or room, and every record the walk tells,
// damaged and unreached ones too) into its producer (db/db_writer.h), and
// hands back the data set's files as the walk left them, for the caller
// to digest and to end the data set with (SetRows::finish).
#pragma once

#include "db/db_writer.h"

#include <string_view>
#include <vector>

namespace zudezuv::db {

// What a walk's rows tell of the data set beside its rows.
struct WalkedSet {
  std::vector<FileRecord> files; // without digests
  bool partial_records = false;
};

// The whole note file (every note of every thread with its text, then the
// records no thread reached), as `zudezuv-json /BA` exports it.
WalkedSet write_note_rows(SetRows& rows, std::string_view name, std::string_view bbs_dir,
                          std::string_view others_dir);

// The library with its descriptions, as `zudezuv-json /FA` exports it.
WalkedSet write_library_rows(SetRows& rows, std::string_view library_dir);

// The room, as `zudezuv-json /TA` exports it.
WalkedSet write_talk_rows(SetRows& rows, std::string_view room, std::string_view talk_dir);

} // namespace zudezuv::db
