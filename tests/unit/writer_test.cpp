#include "platform/buffered_io.h"

#include <gtest/gtest.h>

#include <string>

#include "music/music_state.h"
#include "platform/memory_host.h"

namespace korvelt {
namespace {

// Pieces of every length from 0 to 40, cycled until several buffers have
// been flushed, so that each short-copy width meets each buffer boundary.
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
    if (round % 7 == 0) {
      writer.Put('|');
      expected += '|';
    } else if (round % 5 == 0) {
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
      m.EnvStack[static_cast<std::size_t>(depth)] = static_cast<std::uint8_t>(kind);
      for (int asked = EnvEmpty + 1; asked <= EnvNoScore; ++asked) {
        EXPECT_EQ(StackHolds(m, static_cast<EnvKind>(asked)), asked == kind) << depth << " " << kind << " " << asked;
      }
    }
  }
  MusicState full;
  full.EnvStack = {0, EnvAccent, EnvAccent, EnvTwo, EnvGroup, EnvPrefix, EnvPrefix, EnvSimple, EnvBase};
  EXPECT_TRUE(StackHolds(full, EnvBase));
  EXPECT_FALSE(StackHolds(full, EnvLiftbox));
}

}  // namespace
}  // namespace korvelt
