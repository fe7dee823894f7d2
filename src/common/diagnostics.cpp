#include "common/diagnostics.h"

#include "common/output.h"

#include <algorithm>
#include <utility>

namespace zudezuv {

Diagnostics& run_diagnostics() {
  static Diagnostics diagnostics;
  return diagnostics;
}

void begin_run(std::string_view program) {
  Diagnostics& diagnostics = run_diagnostics();
  diagnostics.program = program;
  diagnostics.directory_words.clear();
  diagnostics.files.clear();
  diagnostics.file_not_opened = false;
}

void report(std::string_view text) {
  Output* out = run_diagnostics().messages;
  if (out == nullptr)
    return;
  put(*out, run_diagnostics().program);
  put(*out, ": ");
  put(*out, text);
  put(*out, '\n');
  flush(*out); // at once, so that each message stands where it happened
}

const FileFacts* find_file_facts(std::string_view asked) {
  const std::vector<FileFacts>& files = run_diagnostics().files;
  auto found = std::find_if(files.begin(), files.end(),
                            [&](const FileFacts& facts) { return facts.asked == asked; });
  return found == files.end() ? nullptr : &*found;
}

void record_opening(FileFacts facts, std::string_view hint) {
  if (find_file_facts(facts.asked) != nullptr)
    return;
  Diagnostics& diagnostics = run_diagnostics();
  if (!facts.opened) {
    diagnostics.file_not_opened = true;
    std::string message = facts.read + ": " + facts.reason;
    if (!hint.empty())
      message.append(" (").append(hint).append(")");
    report(message);
  }
  diagnostics.files.push_back(std::move(facts));
}

} // namespace zudezuv
