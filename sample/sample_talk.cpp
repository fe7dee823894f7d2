/*
 * Supplies a talk-sample writer that ignores its path and creates nothing.
 */
#include "sample/sample.h"

namespace zudezuv::sample {

void write_talk(const std::filesystem::path&) {}

} // namespace zudezuv::sample
