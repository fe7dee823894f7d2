// Runs the built zudezuv-json and reads what it wrote as JSON Lines, each
// line parsed on its own with nlohmann::json; and what the JSON tests need
// besides: texts in code page 932 for the fixtures, and zudezuv's listing of
// the same fixture to compare with.
#pragma once

#include "e2e/expected_text.h"
#include "e2e/run_tool.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::e2e {

using nlohmann::json;

// The objects zudezuv-json wrote for `args`, one per line. Fails the test
// unless it exited 0 with nothing on standard error (or, with `missing`,
// exited 3 naming exactly those paths as not found), and unless every line
// ends in a bare LF and parses as one JSON object.
std::vector<json> json_export(const std::vector<std::string>& args, const RunOptions& options = {},
                              const std::vector<std::string>& missing = {});

// The objects of `objects` whose "record" is `record`.
std::vector<json> records_of(const std::vector<json>& objects, std::string_view record);

// The lines of zudezuv's listing for `args`, each without its CR LF.
std::vector<std::string> listing_lines(const std::vector<std::string>& args);

} // namespace zudezuv::e2e
