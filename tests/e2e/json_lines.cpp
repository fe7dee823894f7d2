/*
 * Runs one of the two tools and cuts its output into lines: json_export parses them as JSON
 * objects, and listing_lines returns them as text. records_of then narrows an export to one kind
 * of record, keeping the order.
 */
#include "e2e/json_lines.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace zudezuv::e2e {

std::vector<json> json_export(const std::vector<std::string>& args, const RunOptions& options,
                              const std::vector<std::string>& missing) {
  ToolRun run = run_zudezuv_json(args, options);
  EXPECT_EQ(run.status, missing.empty() ? 0 : 3) << testing::PrintToString(args);
  EXPECT_EQ(run.err, not_found(missing, "zudezuv-json")) << testing::PrintToString(args);
  EXPECT_TRUE(run.out.empty() || run.out.back() == '\n') << "the last line ends in LF";
  std::vector<json> objects;
  std::size_t start = 0;
  while (start < run.out.size()) {
    std::size_t end = run.out.find('\n', start);
    if (end == std::string::npos)
      end = run.out.size();
    const std::string line = run.out.substr(start, end - start);
    // For "{}\n{}\n" the lines start at 0 and 3, and 6 ends the loop. A last line without LF is
    // still parsed, after the check above has failed.
    start = end + 1;
    EXPECT_FALSE(!line.empty() && line.back() == '\r') << "a bare LF ends each line";
    try {
      json object = json::parse(line); // strict: invalid UTF-8 fails too
      EXPECT_TRUE(object.is_object()) << line;
      objects.push_back(std::move(object));
    } catch (const json::exception& e) {
      // The bad line is left out and the rest is still read, so the result can be shorter than the
      // output; check its size before indexing.
      ADD_FAILURE() << "not JSON: " << e.what() << "\n" << line;
    }
  }
  return objects;
}

std::vector<json> records_of(const std::vector<json>& objects, std::string_view record) {
  std::vector<json> found;
  for (const json& object : objects) {
    if (object.value("record", "") == record)
      found.push_back(object);
  }
  return found;
}

std::vector<std::string> listing_lines(const std::vector<std::string>& args) {
  ToolRun run = run_zudezuv(args);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < run.out.size()) {
    std::size_t end = run.out.find("\r\n", start);
    if (end == std::string::npos)
      end = run.out.size();
    lines.push_back(run.out.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

} // namespace zudezuv::e2e
