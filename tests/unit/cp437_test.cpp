/*
 * Checks conversion between UTF-8 and code page 437 in three ways: the _cp literal turns UTF-8
 * into code page bytes, and AppendCp437AsUtf8 turns console bytes back into UTF-8.
 * Cp437FromCodePoint inverts kCp437High for every high byte.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace korvelt {
namespace {

TEST(Cp437, LiteralsBecomeCodePageBytes) {
  EXPECT_EQ(std::string("\x9A" "bersetzung"), "Übersetzung"_cp);
  EXPECT_EQ(std::string("\x84\x94\x81\x8E\x99\x9A\xE1"), "äöüÄÖÜß"_cp);
  EXPECT_EQ(std::string("\x15\xE6\x9C\xF8\xFB\xFC\xFD\xAE\xAF"), "§µ£°√ⁿ²«»"_cp);
  EXPECT_EQ("plain ASCII", "plain ASCII"_cp);
}

TEST(Cp437, ConsoleTextBecomesUtf8) {
  std::string out;
  AppendCp437AsUtf8("f\x81r \x0E \x02 \xFE \x15\tx", out);
  EXPECT_EQ("für ♫ ☻ ■ \x15\tx", out);  // other control codes pass unchanged
}

TEST(Cp437, EveryHighByteRoundTrips) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    // The table is indexed by byte minus 0x80, so 0x80 is entry 0.
    EXPECT_EQ(static_cast<char>(b), Cp437FromCodePoint(kCp437High[static_cast<std::size_t>(b - 0x80)])) << b;
  }
}

}  // namespace
}  // namespace korvelt
