/*
 * Checks the path helpers against fixed inputs: lexical normalisation, splitting a path into
 * directory, name and extension, picking an extension's letter case from the source's, shell
 * quoting, and finding a file in an in-memory file system by exact name first and then ignoring
 * case.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "support/memory_host.h"

namespace korvelt {
namespace {

TEST(Paths, NormalizeResolvesDotsLexically) {
  EXPECT_EQ("/a/c", NormalizePath("/a/./b/../c"));
  EXPECT_EQ("/", NormalizePath("/.."));
  EXPECT_EQ("/a/b", NormalizePath("//a//b/"));
}

TEST(Paths, SplitKeepsDirectorySlashAndExtensionDot) {
  const PathParts p = SplitPath("/TMP/MY.DIR/SONG.V2.TEX");
  EXPECT_EQ("/TMP/MY.DIR/", p.Directory);
  EXPECT_EQ("SONG.V2", p.Name);
  EXPECT_EQ(".TEX", p.Extension);
  const PathParts bare = SplitPath("/A/SONG");
  EXPECT_EQ("SONG", bare.Name);
  EXPECT_EQ("", bare.Extension);
}

TEST(Paths, ExtensionFollowsTheCaseOfTheSourceOnDisk) {
  EXPECT_EQ(".tem", ExtensionLike(".TEM", ".tex", "song"));
  EXPECT_EQ(".TEM", ExtensionLike(".TEM", ".TEX", "song"));
  // The source extension's case is copied letter by letter: ".Tex" is capitalised, so ".TEM"
  // becomes ".Tem".
  EXPECT_EQ(".Tem", ExtensionLike(".TEM", ".Tex", "Song"));
  EXPECT_EQ(".log", ExtensionLike(".LOG", "", "song"));      // no extension: the name's case
  EXPECT_EQ(".LOG", ExtensionLike(".LOG", ".123", "Song"));
}

TEST(Paths, ShellQuotingTakesEveryCharacterLiterally) {
  EXPECT_EQ("''", ShellQuoted(""));
  EXPECT_EQ("'song.tex'", ShellQuoted("song.tex"));
  // Each quote in the text closes the quoting, adds an escaped quote and opens it again.
  EXPECT_EQ(R"('it'\''s my song')", ShellQuoted("it's my song"));
  EXPECT_EQ(R"(''\'''\''')", ShellQuoted("''"));
  EXPECT_EQ("'$HOME `x` \\ \"*\"\n-'", ShellQuoted("$HOME `x` \\ \"*\"\n-"));
}

TEST(Paths, FindsExactNameFirstThenIgnoringCase) {
  MemoryFileSystem files;
  files.AddFile("/work/Song.Tex", "a");
  files.AddFile("/work/song.TEX", "b");
  files.AddDirectory("/work/dir.tex");
  EXPECT_EQ("song.TEX", FindInDirectory(files, "", "song.TEX"));
  // Neither file matches "SONG.TEX" exactly; "Song.Tex" wins because 'S' sorts before 's' in byte
  // order.
  EXPECT_EQ("Song.Tex", FindInDirectory(files, "/work", "SONG.TEX"));  // first in name order
  EXPECT_EQ(std::nullopt, FindInDirectory(files, "", "dir.tex"));       // a directory is no file
  EXPECT_EQ(std::nullopt, FindInDirectory(files, "", "other.tex"));
}

}  // namespace
}  // namespace korvelt
