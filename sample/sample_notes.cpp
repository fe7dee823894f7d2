#include "sample/sample.h"

namespace zudezuv::sample {

void write_notes(const std::filesystem::path&) {}

} // namespace zudezuv::sample
