// Writes the benchmark's data sets below the directory it is given:
//   small/  about 1 MB of input per data set
//   large/  about 1 GB in all (16,384 note threads, 1,000,000 library
//           entries, 1,000,000 talk lines)
//   japanese/  half as many items as large/, in Japanese text
//   scattered/  a board that grew for years (32,768 notes, their records
//           and texts spread through the files), and in-order/ the same
//           board with each thread's notes together
//   short/, short-japanese/  a library and a talk room whose texts are
//           short, in both kinds of text
//   years/  a host whose talk room holds eight years of days
// Each holds what it has of BBS/ and OTHERS/ (note file BENCH), FILER/BENCH/
// and TALK/ (room 1), and is written afresh each time.
//   make_bench_data DIRECTORY            every data set
//   make_bench_data DIRECTORY --small    the small one only
//   make_bench_data DIRECTORY NAME...    the ones named
#include "bench/bench_data.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

using namespace zudezuv::bench;

void write_set(const std::filesystem::path& root, const Scale& scale) {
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

const Scale* scale_named(std::string_view name) {
  for (const Scale* scale : all_scales) {
    if (scale->name == name)
      return scale;
  }
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<const Scale*> sets;
  if (argc == 3 && std::strcmp(argv[2], "--small") == 0) {
    sets.push_back(&small_scale);
  } else if (argc == 2) {
    sets.assign(std::begin(all_scales), std::end(all_scales));
  } else {
    for (int i = 2; i < argc; ++i) {
      const Scale* scale = scale_named(argv[i]);
      if (scale == nullptr) {
        std::fprintf(stderr, "make_bench_data: no data set %s\n", argv[i]);
        sets.clear();
        break;
      }
      sets.push_back(scale);
    }
  }
  if (argc < 2 || sets.empty()) {
    std::fprintf(stderr, "usage: make_bench_data DIRECTORY [--small | NAME...]\n");
    return 2;
  }
  try {
    for (const Scale* scale : sets)
      write_set(argv[1], *scale);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_bench_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
