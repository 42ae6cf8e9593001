#include <gtest/gtest.h>

#include "test_support.h"
#include "notation_cases.h"

namespace korvelt {
namespace {

using notation_cases::CaseName;
using notation_cases::CheckMusicCase;
using notation_cases::kMsgCloseAtBase;
using notation_cases::kMsgNoSignsHere;
using notation_cases::kMsgSimpleEnvHere;
using notation_cases::kMsgTooManyDots;
using notation_cases::Layout;
using notation_cases::LogMessages;
using notation_cases::MusicCase;
using notation_cases::Repeat;
using notation_cases::VarScorePieces;
using testing::TranslateMusicSource;

const std::string kMsgTooManyInvisibleDots =
    "!Was sollen denn sooo viele unsichtbare Punkte hinter einer Note? (ign't)";
const std::string kMsgSlash = "!Zweistimmentrennzeichen \"/\" in falscher Umgebung! (Syntax: \\two<../..>).";
const std::string kMsgScoreUnitNow =
    "!Ausschlu\xE1" "breite der neuen Partitureinheit kann nicht sofot realisiert werden!";
const std::string kMsgTremoloUnit =
    "!Der gew\x84hlte Notenwert kann nicht kleinste Tremoloeinheit sein! (=> ign.'t.)";
const std::string kMsgSharps = "!Nicht mehr als doppeltes Kreuz vor einer Note m\x94glich! (ign't)";
const std::string kMsgFlats = "!Nicht mehr als doppeltes b (flat) vor einer Note m\x94glich! (ign't)";
const std::string kMsgNatural = "!Nur einfaches Aufl\x94sungszeichen vor einer Note m\x94glich! (war schon.)";
const std::string kMsgPrefixS =
    "!Hier stimmt etwas nicht; Pr\x84" "fixbefehl f\x81r unsichtbare Note bereits gesetzt!";
const std::string kMsgPrefixNull =
    "!Da stimmt was nicht; Pr\x84" "fixbef. f\x81r unsichtbare (Null-)Note bereits gesetzt!";
const std::string kMsgSpaceNoteAfterPrefix =
    "!Vorangegangenes 's'/'\xE6' wird ignoriert (d.h. an dieser Stelle gel\x94scht.).";
const std::string kMsgNoScoreUnit = "!Das ist nicht erlaubt, solange keine Partitureinheit festgelegt ist!";
const std::string kMsgBarRestDigit = "!Ziffer zwischen 1 und 4 erwartet!";
const std::string kMsgFourColons = "!'::::' (4x':') ist nicht definiert! (..wird wegignoriert.)";
const std::string kMsgHfillInList = "!\\hfill (';') kann sich in einer Liste nicht auswirken!";
const std::string kMsgNesting = "!! FATALER FEHLER: Zu tief geschachtelt. !! (Weiter\x81" "bersetzung kaum sinnvoll.)";
const std::string kMsgTwoUpperHalf =
    "!Ende von \\two-Umg. vor Wechsel in untere H\x84lfte! (Wenn n\x94tig, < > nehmen.)";
const std::string kMsgLessInArgument =
    "!Hier ist vermutlich ein Korvelt-Befehl, wird aber nicht \x81" "bersetzt!  Bedenke:         "
    "der Akzent-Befehl wird unver\x84ndert kopiert bis zum *ersten* '>'!";
const std::string kMsgEmptyLineInArgument =
    "!Diese Leerzeile wird ignoriert. (Steht in Text, der en bloc \x81" "bertragen wird.)";
const std::string kMsgArgumentTooLong = "!Zu langer Textparameter! (Durch 'T' ersetzt.) ('>' vergessen ?" "?)";
const std::string kMsgUndefined = "!Befehl in KorVelt nicht definiert! (F\x81r TeX in \" \" schreiben.)";
const std::string kMsgNameTooLong = "!So lange Befehlsnamen gibt's hier gar nicht! (abgeschnitten...)";
const std::string kMsgSignedDigit = "!Hier sollte eine 0 oder ein Vorz. mit nachf. Ziffer stehen! (0 eingesetzt.)";
const std::string kMsgOneDigit = "!Einstellige Zahl erwartet! (\xF1" "0 eingesetzt)";
const std::string kMsgUnsigned = "!Ganze Zahl ohne Vorzeichen erwartet! (1 eingesetzt)";
const std::string kMsgTooBig = "!Zahl zu gro\xE1! (Diese und alle weiteren Ziffern werden ignoriert)";
const std::string kMsgCloseExpected = "!Hier mu\xE1 nach den Syntaxregeln '>' stehen!";
const std::string kMsgNoCloseExpected = "!Hier mu\xE1 nach den Syntaxregeln etwas anderes als '>' stehen!";
const std::string kMsgLiftboxEnv = "!Hier sollte eine Umgebung folgen um all das, was geliftet werden soll!";

std::string Unknown(const std::string& c) {
  return "!Unbekanntes Zeichen '" + c + "' wird hier und auch im folgenden ignoriert.";
}
std::string Decimal(char c) { return std::string("!Dezimalbruch hier nicht erlaubt! (ab '") + c + "' ign't.)"; }

const std::string kVarScoreEighth = R"(\universal\varscore{\notEskip})";
const std::string kVarScoreHalf = R"(\universal\varscore{\Noteskip})";

// ---------------------------------------------------------------------------
// The character table: one or a few characters of each group.

class ScannerCharacters : public ::testing::TestWithParam<MusicCase> {};
TEST_P(ScannerCharacters, Translates) { CheckMusicCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerCharacters,
    ::testing::Values(
        MusicCase{"NoteLetters", "c d e f g a h", R"(\h{-2}\h{-1}\h0\h1\h2\h3\h4)", {}},
        MusicCase{"UpperCaseLettersFold", "C D E F G A H", R"(\h{-2}\h{-1}\h0\h1\h2\h3\h4)", {}},
        MusicCase{"RestsPAndR", "p r 4P R", R"(\ph\ph\pv\pv)", {}},
        MusicCase{"ValueDigits", "1c2c4c8c6c3c5c7c", R"(\g{-2}\h{-2}\v{-2}\a{-2}\s{-2}\z{-2}\d{-2}\o{-2})", {}},
        MusicCase{"DotsHoldUntilNextDigit", "4...c d 8e", R"(\v{-2}\.3\v{-1}\.3\a0)", {}},
        MusicCase{"SixthDotRefused", "4......c", R"(\v{-2}\.5)", {kMsgTooManyDots}},
        MusicCase{"InvisibleDotsNotPrinted", "4\xF8\xF8" "c", R"(\v{-2})", {}},
        MusicCase{"SixthInvisibleDotRefused", "4\xF8\xF8\xF8\xF8\xF8\xF8" "c", R"(\v{-2})", {kMsgTooManyInvisibleDots}},
        MusicCase{"OctaveMarks", "+c ++c -c --c c 'c ''c ,c", R"(\h{-2}\h5\h{-9}\h{-16}\h{-16}\h{-2}\h5\h{-9})", {}},
        MusicCase{"OctaveMarksCancel", "++c +-c", R"(\h5\h5)", {}},
        MusicCase{"OctaveMarksTakenByRestAndBar", "++r c --* c", R"(\ph\h5\|\h{-16})", {}},
        MusicCase{"BarLinesAndRepeats", "* ** = : :: :::",
                  R"(\|\doublebarline\=\leftrepeat\rightrepeat\leftrightrepeat)", {}},
        MusicCase{"ColonCountsSeparatedByBlank", ":: :", R"(\rightrepeat\leftrepeat)", {}},
        // A character seen past a comment is taken with the comment skipped.
        MusicCase{"DoubleBarSeenPastCommentSkipsIt", "*%x\n*c", R"(\doublebarline\h{-2})", {}},
        MusicCase{"BarRestDigitSeenPastCommentSkipsIt", "t%ext>\n3c", R"(\dpg\h{-2})", {}},
        MusicCase{"FourColonsRefused", "::::c", R"(\h{-2})", {kMsgFourColons}},
        MusicCase{"FifthColonStartsNewCount", ":::::", R"(\leftrepeat)", {kMsgFourColons}},
        MusicCase{"CommentSkipsRestOfLine", "c %~ d\ne", R"(\h{-2}\h0)", {}},
        MusicCase{"EmptyLineSkipped", "c\n\nd", R"(\h{-2}\h{-1})", {}},
        MusicCase{"Fill", "; c", R"(\hfill{}\h{-2})", {}},
        MusicCase{"EmptySpaceCopiesRawText", ";<Ab c>", R"(\emptyspace{Ab c})", {}},
        MusicCase{"ScoreUnitFromHalf", "0c", kVarScoreHalf + R"(\h{-2})", {}},
        MusicCase{"ScoreUnitWords", "10 20 40 80 60 30 50 70",
                  Layout({R"(\universal)", R"(\varscore{\NOTEskip})", R"(\universal)", R"(\varscore{\Noteskip})",
                          R"(\universal)", R"(\varscore{\noteskip})", R"(\universal)", R"(\varscore{\notEskip})",
                          R"(\universal)", R"(\varscore{\noTEskip})", R"(\universal)", R"(\varscore{\nOTEskip})",
                          R"(\universal)", R"(\varscore{\nOteskip})", R"(\universal)", R"(\varscore{\nOtEskip})"}),
                  {}},
        MusicCase{"TwoZerosFixOnce", "00c", kVarScoreHalf + R"(\h{-2})", {}},
        MusicCase{"SingleZeroIgnoredUnderNoScore", "\\noscore 8 0 4c", R"(\v{-2})", {}},
        MusicCase{"TwoZerosFixUnderNoScore", "\\noscore 8 00 4c", kVarScoreEighth + R"(\v{-2}\invi\a4\visi)", {}},
        MusicCase{"ScoreUnitInChord", "$<0c>", R"(\lchord)" + kVarScoreHalf + R"(\h{-2}\endchord)",
                  {kMsgScoreUnitNow}},
        MusicCase{"TremoloUnitRefusedForQuarter", "4 9 c", R"(\v{-2})", {kMsgTremoloUnit}},
        MusicCase{"TremoloUnitOffWithUpperCaseQ", "8 9 Q 4c", R"(\v{-2})", {}},
        MusicCase{"BarRests", "t1 t2 T3 t4", R"(\pg\dpd\dpg\dpdd)", {}},
        MusicCase{"BarRestWithoutDigit", "t5c", R"(\d{-2})", {kMsgBarRestDigit}},
        MusicCase{"BarRestInListIsOwnElement", "{<t1c>}", R"(\group{\\{\pg}\\{\h{-2}}}{\\{-2}}\go)", {}},
        MusicCase{"InvisiblePrefixS", "4.sc", R"(\invi\v{-2}\visi)", {}},
        MusicCase{"SecondPrefixS", "ssc", R"(\invi\h{-2}\visi)", {kMsgPrefixS}},
        MusicCase{"NullNotePrefixMu", "\xE6" "c", R"(\nullnote{\invi\h{-2}\visi})", {}},
        MusicCase{"NullNotePrefixPound", "\x9C" "c", R"(\nullnote{\invi\h{-2}\visi})", {}},
        MusicCase{"NullNotePrefixSection", "\x15" "c", R"(\nullnote{\invi\h{-2}\visi})", {}},
        MusicCase{"NullNotePrefixAfterS", "s\xE6" "c", R"(\invi\h{-2}\visi)", {kMsgPrefixNull}},
        MusicCase{"SpaceNoteWithoutScoreUnit", "\xFD" "c", R"(\h{-2})", {kMsgNoScoreUnit}},
        MusicCase{"SpaceNotesIgnoredUnderNoScore", "\\noscore\xFD\xFC" "c", R"(\h{-2})", {}},
        MusicCase{"SpaceNote", "20 \xFC" "c", kVarScoreHalf + R"(\invi\h4\visi\h{-2})", {}},
        MusicCase{"SpaceNoteAfterPrefix", "80 s\xFD", kVarScoreEighth + R"(\invi\a4\visi)", {kMsgSpaceNoteAfterPrefix}},
        MusicCase{"FourthSharpRefused", "xxxxc", R"(\h{-2})", {kMsgSharps, notation_cases::kMsgAccidentalMax}},
        MusicCase{"FourthFlatRefused", "bbbbc", R"(\h{-2})", {kMsgFlats, notation_cases::kMsgAccidentalMax}},
        MusicCase{"SharpAndFlatCancel", "xbc", R"(\h{-2})", {}},
        MusicCase{"SecondNaturalRefused", "nnc", R"(\n{-2}\h{-2})", {kMsgNatural}},
        MusicCase{"OneLetterCommands", "i j k o u z \xE1", R"(\caesura\linebreak\klein\normal\fullbreak\+\newpage)", {}},
        MusicCase{"ChordCharacters", "$<ce>&<dg>", R"(\lchord\h{-2}\h0\endchord\rchord\h{-1}\h2\endchord)", {}},
        MusicCase{"NullboxCharacter", "@<c>", R"(\nullbox{\h{-2}})", {}},
        MusicCase{"LiftboxCharacter", "l+1<c>", R"(\liftbox1{\h{-2}})", {}},
        MusicCase{"CrescCharacters", "\xAE" "c\xAF<de>", R"(\cresc{\h{-2}}\decresc{\h{-1}\h0})", {}},
        MusicCase{"NullnoteCharacter", "vc", R"(\nullnote{\h{-2}})", {}},
        MusicCase{"WidthCharacterTakesArguments", "w<3pt+1.5>c", R"(\width{3pt}{1.5}\h{-2})", {}},
        MusicCase{"UpperSlurCharacter", "(<cd>", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\uslur12\go)", {}},
        MusicCase{"GroupSlurCharacter", "{<cd>)}", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\lslur12\go)", {}},
        MusicCase{"UpperBeamCharacter", "[<8cd>",
                  R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\ubeam12\go)", {}},
        MusicCase{"GroupBeamCharacter", "{<8cd>]}",
                  R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\lbeam12\go)", {}},
        MusicCase{"UnknownCharactersOncePerEnvironment", "c~d~e`", R"(\h{-2}\h{-1}\h0)", {Unknown("~"), Unknown("`")}, 1},
        MusicCase{"TabIsUnknown", "c\td", R"(\h{-2}\h{-1})", {Unknown("\t")}, 1},
        MusicCase{"CodePageLettersAreUnknown", "c\x84" "d\x8E\x84", R"(\h{-2}\h{-1})", {Unknown("\x84"), Unknown("\x8E")}, 1}),
    CaseName);

// ---------------------------------------------------------------------------
// The output writer: the column rule, text arguments and quoted TeX text.

std::string Repeated(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

class ScannerOutputWriter : public ::testing::TestWithParam<MusicCase> {};
TEST_P(ScannerOutputWriter, Translates) { CheckMusicCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerOutputWriter,
    ::testing::Values(
        MusicCase{"TextEndingAtColumn76StaysOnLine", "4" + Repeated('e', 22) + "* *k e",
                  Repeat(R"(\v0)", 22) + R"(\|\|\klein%)" "\n" R"(\v0)", {}},
        MusicCase{"TextPassingColumn76StartsNewLine", "4" + Repeated('e', 23) + "*k e",
                  Repeat(R"(\v0)", 23) + R"(\|%)" "\n" R"(\klein\v0)", {}},
        MusicCase{"NumberIsItsOwnText", "4" + Repeated('e', 24) + "c", Repeat(R"(\v0)", 24) + R"(\v%)" "\n" "{-2}", {}},
        MusicCase{"QuotedTeXOnOwnLines", "c \"\\Foo x\" d", R"(\h{-2}%)" "\n" R"(\Foo x%)" "\n" R"(\h{-1})", {}},
        MusicCase{"EmptyQuotesWriteNothing", "c\"\"d", R"(\h{-2}\h{-1})", {}},
        MusicCase{"QuotedTeXKeepsLineBreaks", "\"ab\ncd\"", "%\nab\ncd%\n", {}},
        MusicCase{"QuotedTeXSkipsEmptyLineMark", "\"a\n\nb\"", "%\na\n\nb%\n", {}},
        MusicCase{"QuotedTeXAfterLineBreak", "c \"\nab\"", R"(\h{-2}%)" "\n\nab%\n", {}},
        MusicCase{"QuotedTeXResetsColumn", "4ee\"x\"" + Repeated('e', 26),
                  R"(\v0\v0%)" "\nx%\n" + Repeat(R"(\v0)", 25) + "%\n" R"(\v0)", {}},
        MusicCase{"QuotedTeXInList", "{<\"x\"c>}", R"(\group{\\{%)" "\nx%\n" R"(\h{-2}}}{\\{-2}}\go)", {}},
        MusicCase{"FillInListReported", "{<;c>}", R"(\group{\\{\hfill{}\h{-2}}}{\\{-2}}\go)", {kMsgHfillInList}},
        MusicCase{"EmptySpaceInList", "{<;<x>c>}", R"(\group{\\{\emptyspace{x}\h{-2}}}{\\{-2}}\go)", {}},
        MusicCase{"TextArgumentOf79Characters", ";<" + Repeated('x', 40) + "\n" + Repeated('x', 38) + ">c",
                  Layout({R"(\emptyspace)", "{" + Repeated('x', 40) + " " + Repeated('x', 38) + "}", R"(\h)", "{-2}"}),
                  {}},
        MusicCase{"TextArgumentOf80Characters", ";<" + Repeated('x', 40) + "\n" + Repeated('x', 39) + ">c",
                  R"(\emptyspace{T}\h{-2})", {kMsgArgumentTooLong}},
        MusicCase{"LessThanInTextArgument", ";<a<b>", R"(\emptyspace{a<b})", {kMsgLessInArgument}, 1},
        MusicCase{"EmptyLineInTextArgument", ";<a\n\nb>", R"(\emptyspace{a  b})", {kMsgEmptyLineInArgument}, 1}),
    CaseName);

// ---------------------------------------------------------------------------
// The environment stack.

class ScannerEnvironments : public ::testing::TestWithParam<MusicCase> {};
TEST_P(ScannerEnvironments, Translates) { CheckMusicCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerEnvironments,
    ::testing::Values(
        MusicCase{"SimpleEnvironment", "<c><>", R"(\wo{\h{-2}}\wo{})", {}},
        MusicCase{"SimpleEnvironmentUnderNoScore", "\\noscore<c><>", R"(\h{-2})", {}},
        MusicCase{"SimpleEnvironmentInChord", "$<c<d>e>", R"(\lchord\h{-2}\h{-1}\h0\endchord)", {kMsgSimpleEnvHere}},
        MusicCase{"SimpleEnvironmentInList", "{<c<d>>}", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)",
                  {kMsgSimpleEnvHere}},
        MusicCase{"CloseAtBase", "c>d", R"(\h{-2}\h{-1})", {kMsgCloseAtBase}},
        MusicCase{"SevenNestedAccepted", "<<<<<<<c>>>>>>>", Repeat(R"(\wo{)", 7) + R"(\h{-2})" + Repeat("}", 7), {}},
        MusicCase{"EighthNestedReplacesInnermost", "<<<<<<<<c>>>>>>>>",
                  Repeat(R"(\wo{)", 8) + R"(\h{-2})" + Repeat("}", 7), {kMsgNesting, kMsgCloseAtBase}},
        MusicCase{"EighthNestedReplacesTwo", "<<<<<<|<a<h>>>>>>>>",
                  Repeat(R"(\wo{)", 6) + R"(\two{\h3\wo{\h4)" + Repeat("}", 7), {kMsgNesting, kMsgCloseAtBase}},
        // Likewise the "<" expected after \stac is seen on the next line, and the "%" is taken for it.
        MusicCase{"EnvironmentOpenerSeenPastCommentSkipsIt", "\\stac%x\n<c>d", R"(\stac\h{-2}\noaccent\h{-1})", {}},
        MusicCase{"AccentClosed", R"(\stac<c>d)", R"(\stac\h{-2}\noaccent\h{-1})", {}},
        MusicCase{"AccentClosedInListOwesNoaccent", R"({<\stac<c>d>})",
                  R"(\group{\\{\stac\h{-2}}\\{\noaccent\h{-1}}}{\\{-2}\\{-1}}\go)", {}},
        MusicCase{"TwoHalves", "|<a/h>", R"(\two{\h3}{\h4})", {}},
        MusicCase{"SecondSlashInTwo", "|<a/h/c>", R"(\two{\h3}{\h4}{\h{-2}})", {}},
        MusicCase{"SlashOutsideTwo", "c/d", R"(\h{-2}\h{-1})", {kMsgSlash}},
        MusicCase{"SlashInsideNestedEnvironment", "|<a<h/c>>", R"(\two{\h3\wo{\h4\h{-2}}}{})",
                  {kMsgSlash, kMsgTwoUpperHalf}}),
    CaseName);

struct OpenCase {
  const char* Name;
  std::string Input;
  std::vector<std::string> Lines;  // the report's lines after its heading
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

class ScannerOpenEnvironments : public ::testing::TestWithParam<OpenCase> {};

/// The report's heading and lines, as the log and the screen show them.
std::string ReportBlock(const OpenCase& c) {
  std::string block = "\n!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:\n";
  for (const std::string& line : c.Lines) block += line + "\n";
  return block;
}

TEST_P(ScannerOpenEnvironments, ListedOutermostFirst) {
  // A second music environment follows, so the first one does not end the source.
  const auto t = TranslateMusicSource(GetParam().Input + "\n!!\n!!\nd", {"j"});
  const std::string block = ReportBlock(GetParam());
  EXPECT_NE(std::string::npos, t.Log.find(block)) << t.Log;
  EXPECT_NE(std::string::npos, t.Screen.find("\n" + Repeated(' ', 43) + "<Taste, bitte.>\n")) << t.Screen;
  EXPECT_EQ(2, t.ExitCode);
}

// The closing "!!" of the last song, as the last characters of the source,
// gives the same report as with text after it.
TEST_P(ScannerOpenEnvironments, ListedAtEndOfSource) {
  const auto t = TranslateMusicSource(GetParam().Input, {"j"});
  const std::string block = ReportBlock(GetParam());
  EXPECT_NE(std::string::npos, t.Log.find(block)) << t.Log;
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
  for (std::size_t at = t.Screen.find(question); at != std::string::npos; at = t.Screen.find(question, at + 1)) ++asked;
  EXPECT_EQ(2, asked);
  EXPECT_EQ(3u, LogMessages(t.Log).size());
}

// ---------------------------------------------------------------------------
// The command reader and its argument readers.

class ScannerCommandReader : public ::testing::TestWithParam<MusicCase> {};
TEST_P(ScannerCommandReader, Translates) { CheckMusicCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerCommandReader,
    ::testing::Values(
        MusicCase{"KeyAndCommonTimeDiffer", R"(\C c \c)", R"(\C\h{-2}\meter{}/{\music\mC})", {}},
        MusicCase{"NameOfThreeLetters", R"(\Cis c)", R"(\Cis\h{-2})", {}},
        MusicCase{"DigitStartsName", R"(\1abc c)", R"(\h{-2})", {kMsgUndefined}},
        MusicCase{"BackslashStartsName", R"(\\ab c)", R"(\h{-2})", {kMsgUndefined}},
        MusicCase{"UndefinedLeavesRestToScanner", R"(\foo<c>)", R"(\wo{\h{-2}})", {kMsgUndefined}},
        MusicCase{"NameEndsBeforeComment", "\\bass%x\nc", R"(\bass\h{10})", {}},
        MusicCase{"NameEndsAtLineEnd", "\\bass\nc", R"(\bass\h{10})", {}},
        MusicCase{"CodePageLetterEndsName", "\\bass\x84" "c", R"(\bass\h{10})", {Unknown("\x84")}, 1},
        MusicCase{"NameOf40Characters", "\\" + Repeated('q', 39) + " c", R"(\h{-2})", {kMsgUndefined}},
        MusicCase{"NameOf41Characters", "\\" + Repeated('q', 40) + " c", R"(\h{-2})", {kMsgNameTooLong, kMsgUndefined}},
        MusicCase{"LettersBeyondLimitConsumed", "\\" + Repeated('q', 45) + "c", "", {kMsgNameTooLong, kMsgUndefined}},
        MusicCase{"FlagCommandsWriteNothing", R"(\noscore \onscore \invershalfbeams \normalhalfbeams c)", R"(\h{-2})", {}},
        MusicCase{"FlagCommandsWriteNothingInList", R"({<\noscore\invershalfbeams\normalhalfbeams\onscore\shr\shl>})",
                  R"(\group{}{}\go)", {}},
        MusicCase{"MeterNumbers", R"(\meter<3/4>\meter<12/8>)", R"(\meter3/4\meter{12}/8)", {}},
        MusicCase{"MeterSeparators", R"(\meter<6 8>\meter<3:4>)", R"(\meter6/8\meter3/4)", {}},
        MusicCase{"MeterNumberTooBig", R"(\meter<300 4>)", R"(\meter{30}/4)", {kMsgTooBig}},
        MusicCase{"MeterDigitsAfterRefusalIgnored", R"(\meter<2560 4>)", R"(\meter{25}/4)", {kMsgTooBig}},
        MusicCase{"Meter255And256", R"(\meter<255/256>)", R"(\meter{255}/{25})", {kMsgTooBig}},
        MusicCase{"MeterAbove127WrittenAsTyped", R"(\meter<200/4>)", R"(\meter{200}/4)", {}},
        MusicCase{"MeterDecimalPointSkipped", R"(\meter<3/3.5>)", R"(\meter3/3)", {Decimal('.')}},
        MusicCase{"MeterDecimalCommaInFirstNumber", R"(\meter<3,5/4>)", R"(\meter3/4)", {Decimal(',')}},
        MusicCase{"MeterPointBeforeClose", R"(\meter<3/3.>)", R"(\meter3/3)",
                  {Decimal('.'), kMsgCloseExpected, kMsgCloseAtBase}},
        MusicCase{"MeterCloseTooEarly", R"(\meter<3>4>)", R"(\meter3/4)", {kMsgNoCloseExpected}},
        MusicCase{"MeterCloseMissing", R"(\meter<3/4 c)", R"(\meter3/4\h{-2})", {kMsgCloseExpected}},
        MusicCase{"MeterNumbersMissing", R"(\meter<>c)", R"(\meter1/1)", {kMsgUnsigned, kMsgUnsigned}},
        MusicCase{"LiftboxPlus", R"(\liftbox+2<a>)", R"(\liftbox2{\h3})", {}},
        MusicCase{"LiftboxMinus", R"(\liftbox-3<a>)", R"(\liftbox{-3}{\h3})", {}},
        MusicCase{"LiftboxMinusZero", R"(\liftbox-0<a>)", R"(\liftbox0{\h3})", {}},
        MusicCase{"LiftboxZero", R"(\liftbox0<a>)", R"(\liftbox0{\h3})", {}},
        MusicCase{"LiftboxDigitWithoutSign", R"(\liftbox5<a>)", R"(\liftbox0\wo{\d3})", {kMsgSignedDigit, kMsgLiftboxEnv}},
        MusicCase{"LiftboxZeroIsComplete", R"(\liftbox05<a>)", R"(\liftbox0\wo{\d3})", {kMsgLiftboxEnv}, 1},
        MusicCase{"LiftboxSignWithoutDigit", R"(\liftbox+x<a>)", R"(\liftbox0{\h3})", {kMsgOneDigit}}),
    CaseName);

}  // namespace
}  // namespace korvelt
