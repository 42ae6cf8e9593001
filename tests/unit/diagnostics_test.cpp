/*
 * Moves the reader to a chosen character of an in-memory job, then checks what ReportWarning and
 * ReportError leave behind: the screen header and excerpt, the log excerpt with its "l." line, the
 * severity and the reader's cursor. JobFixture supplies the key bursts that answer an error's
 * question. An answer can switch to scroll or batch mode, skip source characters, abort with exit
 * code 3, or let the job go on.
 */
#include "source/diagnostics.h"

#include <gtest/gtest.h>

#include "source/reader.h"
#include "test_support.h"

namespace korvelt {
namespace {

using testing::JobFixture;

// Pulls count characters through NextChar and drops them; the counts below leave line ends out.
void Read(Reader& in, int count) {
  for (int i = 0; i < count; ++i) NextChar(in);
}

// Builds count lines of "line\n", so the next line of text is numbered count + 1.
std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line\n";
  return text;
}

TEST(Diagnostics, WarningShowsExcerptOnScreenAndInLog) {
  JobFixture f(Lines(10) + "xyz\nabc def\nnext line\n");
  Read(f.job.Source, 10 * 4 + 3 + 5);  // up to and including the d
  ReportWarning(f.job.Report, "M");
  // The screen prints the line so far, blanks under it and the rest of the line. "xyz" above and
  // "next line" below appear because only 5 characters of "abc def" are delivered and only 2
  // remain.
  EXPECT_EQ(std::string(13, '*') +
                "\n\nM\nFehler gefunden in Zeile: ----- 12 ----- :\nxyz\nabc d\n     ef\nnext line\n\n",
            f.Screen());
  // The log has no stars or line header; it closes with "l.12" and the part read so far.
  EXPECT_EQ("\nM\nxyz\nabc d\n     ef\nnext line\nl.12 abc d\n?\n", f.Log());
  // A warning sets severity 1; errors below set 2.
  EXPECT_EQ(1, f.job.Report.Severity);
}

struct ExcerptCase {
  std::string Source;
  int Read;              // characters delivered before the report
  std::string Excerpt;   // the log lines between the message and "l."
};

void PrintTo(const ExcerptCase& c, std::ostream* os) { *os << "after " << c.Read << " characters"; }

class DiagnosticsExcerpt : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(DiagnosticsExcerpt, ShowsPreviousAndLookAheadLineOnlyNearTheLineEnds) {
  JobFixture f(GetParam().Source);
  Read(f.job.Source, GetParam().Read);
  ReportWarning(f.job.Report, "!x");
  const std::string log = f.Log();
  // The added 3 steps past "!x\n" to the first excerpt line.
  const std::size_t from = log.find("!x\n") + 3;
  EXPECT_EQ(GetParam().Excerpt, log.substr(from, log.find("l.") - from));
}

// With "prev" taking 4 characters, a read of 4 + n stops n characters into this line.
const std::string kLong = "0123456789abcdefghij";  // 20 characters

// Traced on the 20-character line: 3 read shows "prev" above, 7 does not. 8 left (12 read) shows
// "next" below, 9 left does not. An empty line is shown as byte 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsExcerpt,
    ::testing::Values(
        // At the start of a line: the previous line above.
        ExcerptCase{"prev\n" + kLong + "\nnext\n", 4 + 3, "prev\n012\n   3456789abcdefghij\n"},
        // Seven characters delivered: no previous line.
        ExcerptCase{"prev\n" + kLong + "\nnext\n", 4 + 7, "0123456\n       789abcdefghij\n"},
        // Mid-line with more than eight left: neither.
        ExcerptCase{"prev\n" + kLong + "\nnext\n", 4 + 11, "0123456789a\n           bcdefghij\n"},
        // Eight left: the look-ahead line below.
        ExcerptCase{"prev\n" + kLong + "\nnext\n", 4 + 12, "0123456789ab\n            cdefghij\nnext\n"},
        // Right after the last character: blanks only on the second line.
        ExcerptCase{"prev\n" + kLong + "\nnext\n", 4 + 20, "0123456789abcdefghij\n                    \nnext\n"},
        // A short first line: the (empty) previous line and the look-ahead line.
        ExcerptCase{"ab\ncd\n", 1, "\na\n b\ncd\n"},
        // An empty line is shown by its mark.
        ExcerptCase{"ab\n\ncd\n", 2, "\nab\n  \n\xFF\n"}));

TEST(Diagnostics, LogExcerptLineIsCutTo88Characters) {
  JobFixture f(Lines(99) + std::string(82, 'q') + "\n");
  Read(f.job.Source, 99 * 4 + 82);
  ReportWarning(f.job.Report, "!x");
  const std::string log = f.Log();
  const std::string expected = "l.100 " + std::string(82, 'q');
  EXPECT_NE(std::string::npos, log.find("\n" + expected.substr(0, 88) + "\n?\n")) << log;
}

TEST(Diagnostics, BatchModeLeavesTheScreenUntouched) {
  // The single burst "-" answers the first error and switches to batch mode. The second error then
  // writes only to the log, with an empty line above "abc" and none below it.
  JobFixture f("abc\n", {"-"});
  Read(f.job.Source, 1);
  ReportError(f.job.Report, "!first");
  Read(f.job.Source, 1);
  const std::size_t before = f.Screen().size();
  ReportError(f.job.Report, "!x");
  EXPECT_EQ(before, f.Screen().size());
  const std::string log = f.Log();
  EXPECT_EQ("\n!x\n\nab\n  c\n\nl.1 ab\n?\n", log.substr(log.find("?\n") + 2));
  EXPECT_EQ(2, f.job.Report.Severity);
}

TEST(Diagnostics, ErrorAfterScrollModeIsShownButAsksNothing) {
  JobFixture f("abc\n");
  Read(f.job.Source, 1);
  // Scroll mode set directly, with severity already 2, so the error must not wait for a key.
  f.job.Report.NoQuestions = true;
  f.job.Report.Severity = 2;
  ReportError(f.job.Report, "!x");
  EXPECT_EQ(0u, f.screen.KeyWaits());
  EXPECT_NE(std::string::npos, f.Screen().find("\n!x\n"));
  EXPECT_EQ(std::string::npos, f.Screen().find("Abbruch"));
  EXPECT_EQ(2, f.job.Report.Severity);
}

struct AnswerCase {
  std::string Keys;      // one burst
  std::string Shown;     // the screen line after the question
  bool NoQuestions;
  bool BatchMode;
  int Skipped;           // characters skipped
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << "keys " << ::testing::PrintToString(c.Keys); }

class DiagnosticsAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(DiagnosticsAnswer, ActsOnTheLastKeyOfTheBurst) {
  const AnswerCase& c = GetParam();
  JobFixture f("abcdefghijklm\n", {c.Keys});
  Read(f.job.Source, 1);
  // Skipped characters move the cursor forward from here.
  const int cursor = f.job.Source.Line.Cursor;
  ReportError(f.job.Report, "!x");
  // The question in code page 437 bytes; 0x81 is the ü.
  const std::string question = "'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen \x81" "bspr..  ?\n";
  const std::string& screen = f.Screen();
  ASSERT_NE(std::string::npos, screen.find(question));
  // The answer's line must be the last thing on the screen.
  EXPECT_EQ(c.Shown + "\n", screen.substr(screen.find(question) + question.size()));
  EXPECT_EQ(c.NoQuestions, f.job.Report.NoQuestions);
  EXPECT_EQ(c.BatchMode, f.job.Report.BatchMode);
  EXPECT_EQ(cursor + c.Skipped, f.job.Source.Line.Cursor);
  EXPECT_EQ(2, f.job.Report.Severity);
}

// Only a burst's last key counts: "55" skips 5 and "0x" goes on. "+" sets NoQuestions alone, while
// "-" sets both flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsAnswer,
    ::testing::Values(
        AnswerCase{"+", "                                    ......keine Fragen.....................", true, false, 0},
        AnswerCase{"-", "             ......Meldungen ab hier nur noch in SONG.LOG .......", true, true, 0},
        AnswerCase{"3", "           .... Ignoriere die n\x84" "chsten 3 Zeichen. .........", false, false, 3},
        AnswerCase{"55", "           .... Ignoriere die n\x84" "chsten 5 Zeichen. .........", false, false, 5},
        AnswerCase{"0x", "                             -----  ....weiter....  -----", false, false, 0},
        AnswerCase{"\r", "                             -----  ....weiter....  -----", false, false, 0}));

TEST(Diagnostics, DigitSkipRunsIntoTheNextLine) {
  JobFixture f("abcd\nefgh\n", {"3"});
  // After "ab", skipping 3 takes c, d and e, so the next character is f on a new line.
  Read(f.job.Source, 2);
  ReportError(f.job.Report, "!x");
  EXPECT_EQ('f', NextChar(f.job.Source));
  EXPECT_TRUE(f.job.Source.NewLineBegun);
}

TEST(Diagnostics, AbortCompletesTheJobWithCodeThree) {
  JobFixture f("abc\n", {"0"});
  Read(f.job.Source, 1);
  // The abort ends the job with code 3 and closes the log with its own line and ")".
  EXPECT_EQ(3, f.CompletedAfterAbort([&] { ReportError(f.job.Report, "!x"); }));
  EXPECT_NE(std::string::npos,
            f.Screen().find("?\n                   ===== Abbruch, Bearbeitung eingestellt. =====\n\n"
                            "Abnormal termination.   \x9A" "bersetzung durch TeX daher nicht sinnvoll.\n"));
  const std::string log = *f.files.Content("/work/song.log");
  EXPECT_EQ("?\n\n ==== Hier wurde auf die Frage hin Abbruch durch den Benutzer gefordert. ====\n\n)\n",
            log.substr(log.find("l.1 a\n") + 6));
}

TEST(Diagnostics, ErrorWithoutKeysLeftGoesOn) {
  // With no bursts queued, the question gets no answer and the report goes on.
  JobFixture f("abc\n");
  Read(f.job.Source, 1);
  ReportError(f.job.Report, "!x");
  EXPECT_NE(std::string::npos, f.Screen().find("....weiter...."));
}

}  // namespace
}  // namespace korvelt
