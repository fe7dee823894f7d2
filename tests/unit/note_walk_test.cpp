#include "notes/note_walk.h"

#include <gtest/gtest.h>
#include <memory>

namespace zudezuv {
namespace {

TEST(ThreadGuard, ForgetsEachThreadWhenTheNextBegins) {
  auto guard = std::make_unique<ThreadGuard>();
  begin_thread(*guard);
  EXPECT_TRUE(first_in_thread(*guard, 0));
  EXPECT_TRUE(first_in_thread(*guard, 32767));
  EXPECT_FALSE(first_in_thread(*guard, 0));
  EXPECT_FALSE(first_in_thread(*guard, 32767));
  begin_thread(*guard);
  EXPECT_TRUE(first_in_thread(*guard, 0));
  EXPECT_FALSE(first_in_thread(*guard, 0));
}

TEST(ThreadGuard, StampsLeftFromBeforeTheGenerationWrapsDoNotMatch) {
  auto guard = std::make_unique<ThreadGuard>();
  begin_thread(*guard); // generation 1
  EXPECT_TRUE(first_in_thread(*guard, 5));
  guard->generation = 0xFFFFFFFF; // as after four billion threads
  begin_thread(*guard);           // wraps round to generation 1 again
  EXPECT_TRUE(first_in_thread(*guard, 5));
  EXPECT_FALSE(first_in_thread(*guard, 5));
}

} // namespace
} // namespace zudezuv
