// Writes the project's sample data set below the directory it is given:
//   BBS/ and OTHERS/  a note file set (SAMPLE) and its alias list
//   FILER/SAMPLE/     a file library
//   TALK/             talk room 1
#include "sample/sample.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample DIRECTORY\n");
    return 2;
  }
  try {
    std::filesystem::path root = argv[1];
    zudezuv::sample::write_notes(root);
    zudezuv::sample::write_library(root);
    zudezuv::sample::write_talk(root);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
