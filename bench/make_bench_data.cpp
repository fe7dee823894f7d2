// Writes the benchmark's data sets below the directory it is given:
//   small/  about 1 MB of input per data set
//   large/  about 1 GB in all (16,384 note threads, 1,000,000 library
//           entries, 1,000,000 talk lines); left out with --small
//   japanese/  half as many items as large/, in Japanese text; left out
//           with --small
// Each size holds BBS/ and OTHERS/ (note file BENCH), FILER/BENCH/ and TALK/
// (room 1). A size is written afresh each time.
#include "bench/bench_data.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

using namespace zudezuv::bench;

void write_size(const std::filesystem::path& root, const Scale& scale) {
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path dir = root / scale.name;
  std::filesystem::remove_all(dir);
  write_notes(dir, scale);
  write_library(dir, scale);
  write_talk(dir, scale);
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      bytes += entry.file_size();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s: %ju bytes written in %.1f s\n", dir.c_str(), bytes, took.count());
}

} // namespace

int main(int argc, char** argv) {
  const bool small_only = argc == 3 && std::strcmp(argv[2], "--small") == 0;
  if (argc != 2 && !small_only) {
    std::fprintf(stderr, "usage: make_bench_data DIRECTORY [--small]\n");
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    write_size(root, small_scale);
    if (!small_only) {
      write_size(root, large_scale);
      write_size(root, japanese_scale);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_bench_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
