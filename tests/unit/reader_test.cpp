#include "source/reader.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvelt
