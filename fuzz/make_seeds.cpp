// Writes the seed corpus of every fuzz target, one directory per target
// below the directory given, from the project's own fixture builders.
#include "fixture/fixture.h"
#include "fuzz_support.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zudezuv;
namespace fs = std::filesystem;

void write_seeds(const fs::path& dir, const std::vector<std::string>& seeds) {
  fs::create_directories(dir);
  for (std::size_t i = 0; i < seeds.size(); ++i)
    fixture::write_file(dir / ("seed-" + std::to_string(i)), seeds[i]);
}

// The first byte is the line buffer's capacity less one.
std::vector<std::string> text_helper_seeds() {
  return {
      "\xFF"
      "AB\r\nDE\r\n",
      "\x03"
      "A\rB\r\nA\nB\r\n\r\r\n",
      std::string("\x10"
                  "A\0B\r\n\r\nC",
                  9),
      "\x00"
      "AB\r",
      "\x04"
      "\x05HELLOWORLD\r\n\x1A",
  };
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  fs::path root = argv[1];
  write_seeds(root / "fuzz_text_helpers", text_helper_seeds());
  return 0;
}
