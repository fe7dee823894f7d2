// The tests of the vector code's users (the converter from code page 932,
// the hex) run once for each way that the programs may go (VectorPath, see
// encoding/text_decoding.h): the portable way on every machine, and each
// faster way that this processor runs, the others skipped. A suite's
// fixture derives from EachVectorPath, and the suite is instantiated with
// EACH_VECTOR_PATH (or, for the converter's, EACH_CONVERTER_PATH).
#pragma once

#include "encoding/text_decoding.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {

class EachVectorPath : public testing::TestWithParam<VectorPath> {
protected:
  void SetUp() override {
    if (!runs(GetParam()))
      GTEST_SKIP() << "this processor does not run that way";
  }
};

inline std::string vector_path_name(const testing::TestParamInfo<VectorPath>& info) {
  switch (info.param) {
  case VectorPath::portable:
    return "portable";
  case VectorPath::sse2:
    return "sse2";
  case VectorPath::avx512:
    return "avx512";
  }
  return "unknown";
}

} // namespace zudezuv

// The ways in which the converter from code page 932 differs: SSE2 makes
// only the hex (the converter goes the portable way there).
#define EACH_CONVERTER_PATH(suite)                                                                 \
  INSTANTIATE_TEST_SUITE_P(EachVectorPath, suite,                                                  \
                           testing::Values(VectorPath::portable, VectorPath::avx512),              \
                           vector_path_name)

#define EACH_VECTOR_PATH(suite)                                                                    \
  INSTANTIATE_TEST_SUITE_P(                                                                        \
      EachVectorPath, suite,                                                                       \
      testing::Values(VectorPath::portable, VectorPath::sse2, VectorPath::avx512),                 \
      vector_path_name)
