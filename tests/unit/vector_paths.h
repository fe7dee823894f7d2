// The tests of the block converter's users run once for each way of taking
// blocks (encoding/cp932_blocks.h) that this processor runs, the others
// skipped: a suite's fixture derives from EachBlockPath, and the suite is
// instantiated with EACH_BLOCK_PATH.
#pragma once

#include "encoding/text_decoding.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {

class EachBlockPath : public testing::TestWithParam<BlockPath> {
protected:
  void SetUp() override {
    if (!runs(GetParam()))
      GTEST_SKIP() << "this processor does not run that way";
  }
};

inline std::string block_path_name(const testing::TestParamInfo<BlockPath>& info) {
  return info.param == BlockPath::sse2 ? "sse2" : "avx512";
}

} // namespace zudezuv

#define EACH_BLOCK_PATH(suite)                                                                     \
  INSTANTIATE_TEST_SUITE_P(EachBlockPath, suite,                                                   \
                           testing::Values(BlockPath::sse2, BlockPath::avx512), block_path_name)
