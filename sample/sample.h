// Writers of the sample data set, one per viewer, each below `root`.
#pragma once

#include <filesystem>

namespace zudezuv::sample {

void write_notes(const std::filesystem::path& root);   // BBS/ and OTHERS/
void write_library(const std::filesystem::path& root); // FILER/SAMPLE/
void write_talk(const std::filesystem::path& root);    // TALK/

} // namespace zudezuv::sample
