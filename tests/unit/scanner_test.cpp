/*
 * Tests the music scanner through whole in-memory jobs. Each input is wrapped in "!!" lines by
 * TranslateMusicSource, which also checks the log, the screen and the exit code. The cases cover
 * the report of environments still open when a song ends, warnings about unknown characters that
 * are given again in a later environment, and how long an answer to the start question holds.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "notation_cases.h"

namespace korvelt {
namespace {

using notation_cases::LogMessages;
using testing::TranslateMusicSource;

// The exact log line for an ignored character, so whole log messages can be compared.
std::string Unknown(const std::string& c) {
  return "!Unbekanntes Zeichen '" + c + "' wird hier und auch im folgenden ignoriert.";
}
std::string Repeated(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// ---------------------------------------------------------------------------
// The environment stack.

struct OpenCase {
  // Becomes the test name's suffix through the generator below, so it must be a valid identifier
  // and unique in the table.
  const char* Name;
  std::string Input;
  std::vector<std::string> Lines;  // the report's lines after its heading
};
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

class ScannerOpenEnvironments : public ::testing::TestWithParam<OpenCase> {};

/// The report's heading and lines, as the log and the screen show them.
std::string ReportBlock(const OpenCase& c) {
  // The leading and trailing line ends make the search match only the complete block, with its
  // lines in exactly this order.
  std::string block = "\n!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:\n";
  for (const std::string& line : c.Lines) block += line + "\n";
  return block;
}

TEST_P(ScannerOpenEnvironments, ListedOutermostFirst) {
  // A second music environment follows, so the first one does not end the source.
  const auto t = TranslateMusicSource(GetParam().Input + "\n!!\n!!\nd", {"j"});
  const std::string block = ReportBlock(GetParam());
  EXPECT_NE(std::string::npos, t.Log.find(block)) << t.Log;
  // The prompt for a key, indented by 43 blanks, must stand on a line of its own after the report.
  EXPECT_NE(std::string::npos, t.Screen.find("\n" + Repeated(' ', 43) + "<Taste, bitte.>\n")) << t.Screen;
  // With the answer "j", open environments end the run with exit code 2.
  EXPECT_EQ(2, t.ExitCode);
}

// The closing "!!" of the last song, as the last characters of the source,
// gives the same report as with text after it.
TEST_P(ScannerOpenEnvironments, ListedAtEndOfSource) {
  // Without a second environment, the song's closing "!!" are the last characters of the source.
  const auto t = TranslateMusicSource(GetParam().Input, {"j"});
  const std::string block = ReportBlock(GetParam());
  EXPECT_NE(std::string::npos, t.Log.find(block)) << t.Log;
  // Here the prompt has to follow the report block directly.
  EXPECT_NE(std::string::npos, t.Screen.find(block + Repeated(' ', 43) + "<Taste, bitte.>\n")) << t.Screen;
  EXPECT_EQ(2, t.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerOpenEnvironments,
    ::testing::Values(
        OpenCase{"SimpleTwoLowerHalfChord", "<|<a/$<c",
                 {"Eine einfach Umgebung zur Unterdr\x81" "ckung von Expansionen. ( < > )",
                  "Ein nicht beendeter Zweistimmenbefehl \\two!",
                  Repeated(' ', 22) + "(Bereits in der zweiten, unteren H\x84lfte.)",
                  "Eine Umgebung f\x81r Noten, die zu einem Akkord geh\x94ren."}},
        OpenCase{"TwoUpperHalf", "|<a",
                 {"Ein nicht beendeter Zweistimmenbefehl \\two!", Repeated(' ', 22) + "(Noch in der ersten, oberen H\x84lfte.)"}},
        OpenCase{"NoScoreAndIgnored", "\\noscore<$<c<",
                 {"Eine einfache Umgebung, die wirkungslos ist, weil '\\noscore' vorausgeht.",
                  "Eine Umgebung f\x81r Noten, die zu einem Akkord geh\x94ren.",
                  "Eine Umgebung eines ignorierten umgebungstragenden Befehls...!"}},
        OpenCase{"CrescLiftboxNullboxSlur", "\xAE<l+1<@<(<",
                 {"Eine Umgebung, die das Argument eines \\[de]cresc-Befehles enth\x84lt.",
                  "Eine Umgebung, die den Inhalt einer Liftbox enth\x84lt.", "Eine nicht wieder geschlossene \\nullbox !!",
                  "Eine nicht wieder geschlossene \\?slur-Kiste."}},
        OpenCase{"AccentGroup", "\\stac<{<",
                 {"Eine Umgebung f\x81r Noten, die einen variablen Akzenten (z.B. \\stac) tragen!",
                  "Eine nicht wieder geschlossene \\group, die also auch kein go bekommen hat."}},
        OpenCase{"Beam", "]<", {"Eine nicht wieder geschlossene \\?beam-Kiste."}},
        OpenCase{"PrefixWithoutNote", "\xE6",
                 {"(eine interne Umgebung ->) Pr\x84" "fix-Befehl am Ende nicht mehr von Note gefolgt!"}},
        OpenCase{"FixedAccentWithoutNote", "c ^<p>",
                 {"(eine interne Umgebung ->) Pr\x84" "fix-Befehl am Ende nicht mehr von Note gefolgt!"}},
        OpenCase{"NullNoteBeforeBeamBox", "v [<c d>",
                 {"(eine interne Umgebung ->) Pr\x84" "fix-Befehl am Ende nicht mehr von Note gefolgt!"}},
        // the ">" in quoted TeX closes nothing
        OpenCase{"SimpleClosedInQuotedTeX", "<c \"x>\"",
                 {"Eine einfach Umgebung zur Unterdr\x81" "ckung von Expansionen. ( < > )"}},
        // the list's ">" closes the \cresc waiting for its note, not the list
        OpenCase{"BeamBoxEndingWithCresc", "[<e \\cresc>", {"Eine nicht wieder geschlossene \\?beam-Kiste."}}),
    [](const ::testing::TestParamInfo<OpenCase>& param) { return std::string(param.param.Name); });

// The second "~" in the first environment is not reported again, but the "~" in the next
// environment is; the run then ends with exit code 1.
TEST(ScannerUnknownCharacters, ReportedAgainInNextEnvironment) {
  const auto t = TranslateMusicSource("~c~\n!!\n!!\n~d");
  EXPECT_EQ((std::vector<std::string>{Unknown("~"), Unknown("~")}), LogMessages(t.Log));
  EXPECT_EQ(1, t.ExitCode);
}

TEST(ScannerStart, AnswersHoldUntilNextEnvironment) {
  // "+" stops the questions for the rest of the first environment only.
  const auto t = TranslateMusicSource("x*x*\n!!\n!!\nx*", {"+"});
  const std::string question = "'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen \x81" "bspr..  ?";
  int asked = 0;
  // Each search starts one past the last hit, so every occurrence of the question is counted.
  for (std::size_t at = t.Screen.find(question); at != std::string::npos; at = t.Screen.find(question, at + 1)) ++asked;
  EXPECT_EQ(2, asked);
  EXPECT_EQ(3u, LogMessages(t.Log).size());
}

}  // namespace
}  // namespace korvelt
