/*
 * Checks the translation, exit code 0 and empty log of one short line of music.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace korvelt {
namespace {

using testing::TranslateMusicSource;

TEST(MusicSmoke, QuarterNotesAndBarLine) {
  const auto t = TranslateMusicSource("4 c d * e");
  EXPECT_EQ("\\v{-2}\\v{-1}\\|\\v0", t.Music);
  EXPECT_EQ(0, t.ExitCode);
  EXPECT_EQ("", t.Log);
}

}  // namespace
}  // namespace korvelt
