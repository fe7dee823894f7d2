#include "sample/sample.h"

namespace zudezuv::sample {

void write_library(const std::filesystem::path&) {}

} // namespace zudezuv::sample
