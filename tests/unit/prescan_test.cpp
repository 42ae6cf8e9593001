// The pre-scan, eight bytes at a time, against a plain walk over every
// character.
#include "driver/prescan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace korvelt {
namespace {

/// The pre-scan written for reading: one character at a time over the
/// whole text, line ends included.
PreScan ScanByCharacter(std::string_view text) {
  PreScan scan;
  bool pending_bang = false;
  bool in_music = false;
  bool in_comment = false;
  for (const char c : text) {
    if (in_comment) {
      in_comment = c != '\n';
      continue;
    }
    if (c == '!') {
      if (pending_bang) {
        scan.BoundaryFound = true;
        in_music = !in_music;
      }
      pending_bang = !pending_bang;
      continue;
    }
    pending_bang = false;
    if (c == '%') {
      in_comment = true;
    } else if (in_music && c == '<') {
      ++scan.Depth;
    } else if (in_music && c == '>') {
      if (scan.Depth == 0) {
        scan.CloseAtBase = true;
      } else {
        --scan.Depth;
      }
    }
  }
  return scan;
}

/// The fast pre-scan fed `text` in blocks that end at `cuts`.
PreScan ScanInBlocks(std::string_view text, const std::vector<std::size_t>& cuts) {
  MarkScanner scanner;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    scanner.Scan(text.substr(start, cut - start));
    start = cut;
  }
  scanner.Scan(text.substr(start));
  return scanner.Result();
}

std::string Describe(const PreScan& scan) {
  return std::string("boundary ") + (scan.BoundaryFound ? "yes" : "no") + ", close at base " +
         (scan.CloseAtBase ? "yes" : "no") + ", depth " + std::to_string(scan.Depth);
}

/// Every cut of `text` into two blocks and into blocks of each length 1 to
/// 17 gives the plain walk's answer.
void ExpectSameAsPlain(const std::string& text) {
  const std::string expected = Describe(ScanByCharacter(text));
  EXPECT_EQ(expected, Describe(ScanInBlocks(text, {}))) << "text: " << ::testing::PrintToString(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(expected, Describe(ScanInBlocks(text, {cut})))
        << "text: " << ::testing::PrintToString(text) << ", cut at " << cut;
  }
  for (std::size_t length = 1; length <= 17; ++length) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = length; cut < text.size(); cut += length) cuts.push_back(cut);
    EXPECT_EQ(expected, Describe(ScanInBlocks(text, cuts)))
        << "text: " << ::testing::PrintToString(text) << ", blocks of " << length;
  }
}

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// What the plain walk answers for the inputs whose marks sit where the
// eight-byte words and the blocks meet.
struct KnownCase {
  std::string Text;
  bool BoundaryFound;
  bool CloseAtBase;
  long Depth;
};

TEST(PreScan, KnownAnswers) {
  std::vector<KnownCase> cases = {
      {"", false, false, 0},
      {"plain text with < and > but no music\n", false, false, 0},
      {"!", false, false, 0},
      {"!!", true, false, 0},
      {"!!!<", true, false, 1},            // "!!!" is one boundary and a "!" left over
      {"!!!!<", true, false, 0},           // two boundaries: back in text
      {"! !<<", false, false, 0},
      {"!\n!<<", false, false, 0},         // "!!" split by a line end is no boundary
      {"!\r\n!<<", false, false, 0},
      {"!!<<<<<<<!!", true, false, 7},     // the "!" right after a full word
      {"!!1234567<!!", true, false, 1},    // "<" as a word's last byte
      {"!!123456<!<", true, false, 2},     // a lone "!" inside music ends nothing
      {"!!><", true, true, 1},
      {"!!<>>", true, true, 0},
      {"!!<<>>>>><<", true, true, 2},
      {"!!>>>>>>>>>>>>>>>>>>><", true, true, 1},  // far below zero across words
      {"!!<%!!<<\n>", true, false, 0},      // "%" hides "!!" and "<" to the line end
      {"%!!\n!!<", true, false, 1},
      {"!!<%\r\n>", true, false, 0},       // a CR before the line end stays in the comment
      {"!!<!%!\n<", true, false, 2},
      {"!!<a!! text > !!b>!!", true, false, 0},  // a "<" left open balances a later ">"
      {"!!\x1A<", true, false, 1},        // a character 26 in a block is an ordinary byte here
      {"!!\x80\xFF<\xBC\xBC\xBE\xBE\xBE\xA1\xA1", true, false, 1},  // bytes above 127 are no marks
      {"!!" + Repeated("<", 300) + Repeated(">", 299), true, false, 1},
      {"!!" + Repeated(">", 300) + Repeated("<", 299), true, true, 299},
      {"!!" + Repeated("<>", 200) + ">", true, true, 0},
      {"!!" + Repeated("<", 7) + Repeated(">", 8), true, true, 0},  // depth 7, then a whole word of ">"
      {"!!" + Repeated("<", 8) + Repeated(">", 8), true, false, 0},
      {Repeated("%\n", 40) + "!!<", true, false, 1},
  };
  // Each mark at every place of the first words, with many words after it.
  for (int before = 0; before < 40; ++before) {
    const std::string plain = Repeated("a", before);
    const std::string after = Repeated("a", 40);
    cases.push_back({plain + "!!" + after + "<", true, false, 1});
    cases.push_back({"!!" + plain + "<" + after, true, false, 1});
    cases.push_back({"!!<" + plain + ">" + after + ">", true, true, 0});
    cases.push_back({"!!" + plain + "%" + after + "\n<", true, false, 1});
    cases.push_back({"!!%" + plain + "\n" + after + "<", true, false, 1});
  }
  for (const KnownCase& c : cases) {
    PreScan expected;
    expected.BoundaryFound = c.BoundaryFound;
    expected.CloseAtBase = c.CloseAtBase;
    expected.Depth = c.Depth;
    EXPECT_EQ(Describe(expected), Describe(ScanByCharacter(c.Text))) << ::testing::PrintToString(c.Text);
    ExpectSameAsPlain(c.Text);
  }
}

TEST(PreScan, RandomTextsInRandomBlocksAgreeWithThePlainWalk) {
  // Bytes above 127 that differ from a mark in the high bit only.
  const std::string alphabet = "!!!%<<<>>>\n\r ab\xA1\xBC\xBE";
  std::mt19937 random(20261213);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 160)(random);
    // Texts rich in one character find the long runs, of marks and of
    // bytes that are none.
    const char favourite = alphabet[random() % alphabet.size()];
    while (text.size() < length) {
      if (random() % 16 == 0) {
        text.append(random() % 48, random() % 2 == 0 ? 'a' : favourite);
      } else {
        text += random() % 3 == 0 ? favourite : alphabet[random() % alphabet.size()];
      }
    }
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut <= text.size(); cut += random() % 12) cuts.push_back(cut);
    const std::string expected = Describe(ScanByCharacter(text));
    ASSERT_EQ(expected, Describe(ScanInBlocks(text, cuts))) << "text: " << ::testing::PrintToString(text);
  }
}

// Through the reader: the text ends at a character 26, and a large source
// comes in several blocks.
TEST(PreScan, ReadsTheSourceUpToTheEndOfText) {
  const std::string large = "!!\n" + Repeated("<< % >\n>", 30000) + "!!\n";
  const std::vector<std::string> sources = {"!!<\x1A>!!<<", "!!<\r\n>\x1A", large, large + "\x1A>>>"};
  for (const std::string& source : sources) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", source);
    LineReader reader;
    reader.Open(files.OpenRead("/work/song.tex"));
    const std::string text = source.substr(0, source.find('\x1A'));
    EXPECT_EQ(Describe(ScanByCharacter(text)), Describe(ScanMarks(reader))) << source.substr(0, 20);
    reader.Close();
  }
}

}  // namespace
}  // namespace korvelt
