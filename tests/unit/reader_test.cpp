#include "source/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korvelt {
namespace {

using testing::JobFixture;

/// Reads the whole source and writes what was delivered: "^" before a
/// character that began a new line, "~" for the empty-line mark, and "$"
/// after the character with which the end of the source was reported.
std::string Delivered(const std::string& source) {
  JobFixture f(source);
  std::string seen;
  for (int guard = 0; guard < 1000 && !f.job.Source.EndOfSource; ++guard) {
    const char c = NextChar(f.job.Source);
    if (f.job.Source.NewLineBegun) seen += '^';
    seen += c == kEmptyLineMark ? '~' : c;
    if (f.job.Source.EndOfSource) seen += '$';
  }
  return seen;
}

struct DeliveryCase {
  const char* Source;
  const char* Expected;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.Source)); }

class ReaderDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(ReaderDelivery, DeliversCharactersLineStartsAndEnd) {
  EXPECT_EQ(GetParam().Expected, Delivered(GetParam().Source)) << "source: " << GetParam().Source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderDelivery,
    ::testing::Values(DeliveryCase{"ab\nc", "^ab^c$"},               // last line without a line end
                      DeliveryCase{"ab\nc\n", "^ab^c$"},             // ... and with one
                      DeliveryCase{"a\n\nb\n", "^a^~^b$"},           // empty line in between
                      DeliveryCase{"a\n\n\n\n", "^a^~^~$"},          // empty lines at the end
                      DeliveryCase{"ab\r\nc\r\n", "^ab^c$"},         // DOS line ends
                      DeliveryCase{"a\rb\n", "^a\rb$"},              // a lone CR is text
                      DeliveryCase{"ab\x1A" "cd\nef", "^ab$"},       // character 26 ends the text
                      DeliveryCase{"ab\n\x1A\n", "^ab$"},
                      DeliveryCase{"\nx", "^~^x$"}));                // the first line empty

TEST(Reader, CountsLinesAsItMovesThroughTheWindow) {
  JobFixture f("one\ntwo\n\nfour");
  std::vector<std::uint32_t> numbers;
  while (!f.job.Source.EndOfSource) {
    NextChar(f.job.Source);
    if (f.job.Source.NewLineBegun) numbers.push_back(f.job.Source.Line.LineNumber);
  }
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4}), numbers);
  EXPECT_EQ("*****", f.Screen());  // one progress mark per line fetched, and one for the end
}

TEST(Reader, KeepsPreviousCurrentAndLookAheadLine) {
  JobFixture f("first\nsecond\nthird\n");
  for (int i = 0; i < 8; ++i) NextChar(f.job.Source);  // "first" and "sec"
  const SourceWindow& w = f.job.Source.Line;
  const std::string text(w.Text.data() + 1, static_cast<std::size_t>(w.LookAheadEnd()));
  EXPECT_EQ("firstsecondthird", text);
  EXPECT_EQ(5, w.PrevLength);
  EXPECT_EQ(6, w.CurLength);
  EXPECT_EQ(5, w.NextLength);
  EXPECT_EQ('o', w.At(w.Cursor));
  EXPECT_EQ(' ', w.At(w.LookAheadEnd() + 1));
}

TEST(Reader, PeekLooksPastAPercentInTheCurrentLineOnly) {
  JobFixture f("a%b\n<c\n%d\n");
  EXPECT_EQ('a', NextChar(f.job.Source));
  EXPECT_EQ('<', PeekChar(f.job.Source));  // the cursor stands on "%"
  EXPECT_EQ('%', NextChar(f.job.Source));
  NextChar(f.job.Source);                   // b, the last of the line
  EXPECT_EQ('<', PeekChar(f.job.Source));
  NextChar(f.job.Source);
  NextChar(f.job.Source);                   // <c delivered
  EXPECT_EQ('%', PeekChar(f.job.Source));  // a "%" beginning the next line is not looked past
}

TEST(Reader, TakingThePeekedCharacterSkipsTheCommentItLookedPast) {
  JobFixture f("a%x\n<b\n");
  NextChar(f.job.Source);
  EXPECT_EQ('<', TakePeekedChar(f.job.Source));
  EXPECT_TRUE(f.job.Source.NewLineBegun);
  EXPECT_EQ('b', NextChar(f.job.Source));
  JobFixture plain("ab");
  EXPECT_EQ('a', TakePeekedChar(plain.job.Source));
}

TEST(Reader, PeekSeesEmptyLineMarkAndBlankBeyondTheText) {
  JobFixture f("a%\n\nb");
  NextChar(f.job.Source);
  EXPECT_EQ(kEmptyLineMark, PeekChar(f.job.Source));
  JobFixture last("x%");
  NextChar(last.job.Source);
  EXPECT_EQ(' ', PeekChar(last.job.Source));
}

TEST(Reader, AcceptsLinesOf82Characters) {
  EXPECT_EQ("^" + std::string(82, 'x') + "^y$", Delivered(std::string(82, 'x') + "\ny\n"));
}

struct LongLineCase {
  std::string Source;
  std::string DeliveredBefore;  // what the reader gives before it stops
  int LineNumber;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << "long line " << c.LineNumber; }

class ReaderLongLine : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(ReaderLongLine, EndsTheJobWithCodeFourWhenMovingIntoTheLineBefore) {
  const LongLineCase& c = GetParam();
  JobFixture f(c.Source, {"k"});
  std::string seen;
  EXPECT_EQ(4, f.CompletedAfterAbort([&] {
    for (int guard = 0; guard < 1000; ++guard) seen += NextChar(f.job.Source);
  }));
  EXPECT_EQ(c.DeliveredBefore, seen);
  const std::string message = "!Zeile Nr. " + std::to_string(c.LineNumber) + " ist zu lang, darum wird hier abgebrochen.";
  EXPECT_NE(std::string::npos, f.Screen().find("\n" + message + "\n")) << f.Screen();
  EXPECT_EQ(1u, f.screen.KeyWaits());
  EXPECT_EQ(message + "\n\n)\n", *f.files.Content("/work/song.log"));
  EXPECT_EQ("\n              \\bye\n", *f.files.Content("/work/song.tem"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderLongLine,
                         ::testing::Values(LongLineCase{std::string(83, 'x') + "\n", "", 1},
                                           LongLineCase{"ab\ncd\n" + std::string(90, 'x'), "ab", 3},
                                           LongLineCase{"ab\n" + std::string(83, 'x'), "", 2}));

/// Copies text as the text copier does, stopping at the first "!" or at
/// the end of the source: the line's first character, then the rest of the
/// line as a run; with `whole_lines`, the lines that follow in one piece
/// whenever a line is used up.
void CopyText(Reader& in, TextWriter& out, bool whole_lines) {
  while (!in.EndOfSource) {
    const char c = NextChar(in);
    if (in.NewLineBegun) out.NewLine();
    if (c == '!') return;
    if (c != kEmptyLineMark) out.Put(c);
    if (in.EndOfSource) return;
    out.WriteRun(NextRun(in, '!', kEmptyLineMark));
    if (whole_lines) CopyPlainTextLines(in, out);
  }
}

/// Everything of the reader that a later step can see.
std::string ReaderState(const Reader& in) {
  const SourceWindow& w = in.Line;
  return std::string(w.Text.data(), w.Text.size()) + "|" + std::to_string(w.Cursor) + "," +
         std::to_string(w.PrevLength) + "," + std::to_string(w.CurLength) + "," + std::to_string(w.NextLength) +
         "," + std::to_string(w.LineNumber) + "," + std::to_string(in.EndOfSource) + "," +
         std::to_string(in.NewLineBegun) + "," + std::to_string(in.PlainEnd);
}

TEST(Reader, CopyingWholeLinesLeavesEverythingAsCharacterByCharacter) {
  const std::string long_line(82, 'l');
  const std::vector<std::string> sources = {
      "one\ntwo\nthree\nfour\nfive!!\nsix\n",
      "one\r\ntwo\r\n\r\n\r\nfive\r\nsix!\r\nseven\r\n",
      "a\n\n\n\nb\n\nc\n!",                                   // empty lines, and a "!" alone
      "a\nb\n" + long_line + "\nc\n" + long_line + "x\nd\n",  // 82 characters, then 83
      "a\nb\nc\xFF" "d\ne\nf!\n",                             // a character 255 in the text
      "a\nb\nc\nd\n\n",                                       // an empty last line
      "a\nb\nc\nd",                                           // no line end at the end
      "a\nb\nc\x1A" "d\ne\n",                                 // a character 26 ends the text
      "a\nx\ry\nc\nd!e\nf\n",                                 // a lone CR is text
      // CR LF lines growing shorter: a fetch leaves the CR of its line end
      // in the cell behind the line, where a later, shorter window ends
      "a long first line\r\nsecond line\r\nthird\r\nfour\r\nv\r\nw\r\n\r\nx!\r\ny\r\n",
  };
  for (const std::string& source : sources) {
    JobFixture by_character(source, {"k"});
    JobFixture by_lines(source, {"k"});
    const int by_character_end = by_character.CompletedAfterAbort(
        [&] { CopyText(by_character.job.Source, by_character.job.OutputFile, false); });
    const int by_lines_end =
        by_lines.CompletedAfterAbort([&] { CopyText(by_lines.job.Source, by_lines.job.OutputFile, true); });
    EXPECT_EQ(by_character_end, by_lines_end) << source;
    EXPECT_EQ(ReaderState(by_character.job.Source), ReaderState(by_lines.job.Source)) << source;
    EXPECT_EQ(by_character.Screen(), by_lines.Screen()) << source;
    EXPECT_EQ(by_character.Output(), by_lines.Output()) << source;
  }
}

TEST(Reader, CopiesWholeLinesOnlyWhereTheyAreAllText) {
  JobFixture f("first\nsecond\nthird\nfourth\nfif!th\nsixth\n");
  CopyText(f.job.Source, f.job.OutputFile, true);
  // The copy stopped at the "!", with the window on the lines around it.
  EXPECT_EQ(5u, f.job.Source.Line.LineNumber);
  EXPECT_EQ("\nfirst\nsecond\nthird\nfourth\nfif", f.Output());
  EXPECT_EQ("******", f.Screen());  // the lines fetched: one ahead of the line read
}

}  // namespace
}  // namespace korvelt
