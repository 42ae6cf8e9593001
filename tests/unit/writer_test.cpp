/*
 * Tests that a buffered text writer keeps every byte in order across mixed single-byte, short, run
 * and oversized writes and drops writes after Close, and that StackHolds reports a kind exactly
 * when some slot from 1 to kStackSize of the environment stack holds it.
 */
#include "platform/buffered_io.h"

#include <gtest/gtest.h>

#include <string>

#include "music/music_state.h"
#include "support/memory_host.h"

namespace korvelt {
namespace {

// Pieces of every length from 0 to 40, cycled until several buffers have
// been flushed, with now and then a piece longer than the whole buffer.
TEST(TextWriter, KeepsEveryByteOfShortLongAndBoundaryCrossingWrites) {
  MemoryFileSystem files;
  TextWriter writer;
  writer.Open(files.Create("/work/out"));
  std::string expected;
  std::string piece;
  for (int round = 0; expected.size() < 300'000; ++round) {
    const int length = round % 41;
    piece.clear();
    for (int i = 0; i < length; ++i) piece += static_cast<char>('a' + (round + i) % 26);
    // Checked before the other cases, so round 0 also writes the long piece.
    if (round % 997 == 0) {
      piece.assign(70'000, static_cast<char>('A' + round % 26));
      writer.Write(piece);
      expected += piece;
    } else if (round % 7 == 0) {
      writer.Put('|');
      expected += '|';
    } else if (round % 5 == 0) {
      // Every fifth round not taken above goes through WriteRun instead of Write, so both paths
      // are mixed with Put.
      writer.WriteRun(piece);
      expected += piece;
    } else {
      writer.Write(piece);
      expected += piece;
    }
  }
  writer.Close();
  EXPECT_EQ(files.Content("/work/out"), expected);
}

TEST(TextWriter, WritesNothingOnceClosed) {
  MemoryFileSystem files;
  TextWriter writer;
  writer.Open(files.Create("/work/out"));
  writer.Write("kept");
  writer.Close();
  // These come after Close and must leave the file at "kept".
  writer.Write("lost");
  writer.Put('x');
  writer.WriteRun("lost as well");
  EXPECT_EQ(files.Content("/work/out"), "kept");
}

TEST(StackHolds, FindsAKindAtEveryDepthAndNoOther) {
  for (int depth = 1; depth <= kStackSize; ++depth) {
    for (int kind = EnvEmpty + 1; kind <= EnvNoScore; ++kind) {
      MusicState m;
      m.EnvStack.fill(EnvEmpty);
      // Slot 0 stays EnvEmpty; the depths tested run from 1 to kStackSize.
      m.EnvStack[static_cast<std::size_t>(depth)] = static_cast<std::uint8_t>(kind);
      for (int asked = EnvEmpty + 1; asked <= EnvNoScore; ++asked) {
        EXPECT_EQ(StackHolds(m, static_cast<EnvKind>(asked)), asked == kind) << depth << " " << kind << " " << asked;
      }
    }
  }
  // Bytes no kind has must not confuse the word-wide compare either.
  MusicState odd;
  odd.EnvStack = {0, 0x81, 0xFF, 0x80, 0x01, 0x7F, 0xFE, 0x00, 0x90};
  for (int asked = 0; asked <= 255; ++asked) {
    bool held = false;
    // The expected answer searches slots 1 to kStackSize only, so the 0 in slot 0 does not count
    // as held.
    for (int i = 1; i <= kStackSize; ++i) held = held || odd.EnvStack[static_cast<std::size_t>(i)] == asked;
    EXPECT_EQ(held, StackHolds(odd, static_cast<EnvKind>(asked))) << asked;
  }
  MusicState full;
  // EnvBase sits in the deepest slot, and EnvLiftbox is in no slot.
  full.EnvStack = {0, EnvAccent, EnvAccent, EnvTwo, EnvGroup, EnvPrefix, EnvPrefix, EnvSimple, EnvBase};
  EXPECT_TRUE(StackHolds(full, EnvBase));
  EXPECT_FALSE(StackHolds(full, EnvLiftbox));
}

}  // namespace
}  // namespace korvelt
