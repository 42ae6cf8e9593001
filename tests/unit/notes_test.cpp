#include <gtest/gtest.h>

#include "test_support.h"
#include "notation_cases.h"
#include "music/music_state.h"
#include "notes/accidentals.h"

namespace korvelt {
namespace {

using notation_cases::Append;
using notation_cases::CaseName;
using notation_cases::CheckMusicCase;
using notation_cases::FillerPieces;
using testing::JobFixture;
using notation_cases::kMsgAccidentalMax;
using notation_cases::kMsgDotBelow128th;
using notation_cases::kMsgInitialTooLarge;
using notation_cases::kMsgNoSignsHere;
using notation_cases::kMsgRemainder;
using notation_cases::kMsgSpaceOwed;
using notation_cases::kMsgTooManyDots;
using notation_cases::Layout;
using notation_cases::MusicCase;
using notation_cases::NotePieces;
using notation_cases::Repeat;
using testing::TranslateMusicSource;
using notation_cases::VarScorePieces;

const std::string kMsgShiftInChord =
    "!Horizontal verschobene Akkordnoten m\x81ssen *vor* dem Akkord gesetzt werden!";
const std::string kMsgShiftNotWritten =
    "!Horiz. verschobener Akkordnotenkopf konnte nicht als solcher gesetzt werden!";
const std::string kMsgTremoloShort = "!Tremolo-Note mit Notenwert kleiner als Viertel nicht m\x94glich!";
const std::string kMsgTremoloInList = "!In einer Liste nur ganze oder halbe Tremolonote erlaubt!";
const std::string kMsgListFull = "!Zu viele Noten in einer Liste! (unter Umst\x84nden sehr viele unsichtbare..!)";
const std::string kMsgInvisibleDotInSpace =
    "!Zur Angabe des sofort zu setzenden Platzanteils nur normale Punkte verwenden!";
const std::string kMsgNotTransposable = "!Nicht transponierbare Vorzeichen! (-> Gar keine gesetzt.)";

/// Joins groups of writes and lays them out under the column rule.
std::string Out(std::initializer_list<std::vector<std::string>> groups) {
  std::vector<std::string> pieces;
  for (const auto& group : groups) Append(pieces, group);
  return Layout(pieces);
}

const std::vector<std::string> kVs8 = VarScorePieces("notE");  // score unit an eighth
std::vector<std::string> F(int n) { return FillerPieces('a', n); }
std::vector<std::string> H(int pitch) { return NotePieces('h', pitch); }
std::vector<std::string> V(int pitch) { return NotePieces('v', pitch); }
std::vector<std::string> T(const std::string& text) { return {text}; }

// ---------------------------------------------------------------------------
// Note values and their lengths.

struct DurationRow {
  char Digit;
  char Code;
  int Units;
};

TEST(NotesDurations, DigitsValuesAndUnits) {
  const DurationRow rows[] = {{'1', 'g', 128}, {'2', 'h', 64}, {'4', 'v', 32}, {'8', 'a', 16},
                              {'6', 's', 8},   {'3', 'z', 4},  {'5', 'd', 2},  {'7', 'o', 1}};
  for (const DurationRow& row : rows) {
    SCOPED_TRACE(row.Digit);
    EXPECT_EQ(row.Code, DigitToDuration(row.Digit));
    EXPECT_EQ(row.Units, DurationToUnits(row.Code));
    EXPECT_EQ(row.Code, UnitsToDuration(static_cast<std::uint8_t>(row.Units)));
  }
}

TEST(NotesDurations, PowersOfTwo) {
  ScriptedConsole screen;
  for (int n = 0; n <= 7; ++n) EXPECT_EQ(1 << n, zweihoch(screen, static_cast<std::uint8_t>(n))) << n;
  EXPECT_EQ("", screen.Screen());
}

TEST(NotesDurations, ValuesOutsideTablesStopTheRun) {
  ScriptedConsole screen;
  const auto fault_code = [](auto&& call) {
    try {
      call();
    } catch (const RunFault& fault) {
      return static_cast<int>(fault.Code);
    }
    return 0;
  };
  EXPECT_EQ(88, fault_code([&] { zweihoch(screen, 8); }));
  EXPECT_EQ("\n---!!--- Zu gro\xE1" "es Argument bei Exponentiation! (function zweihoch)  Darum:...\n", screen.Screen());
  EXPECT_EQ(88, fault_code([] { UnitsToDuration(24); }));
  EXPECT_EQ(88, fault_code([] { DurationToUnits('x'); }));
}

TEST(NotesState, EveryEnvironmentStartsAfresh) {
  // Clef, key, note value and spacing style of the first environment do not
  // reach the second one.
  const auto t = TranslateMusicSource("4\\bass\\Es\\wide 0c\n!!\n!!\nc 0");
  const std::size_t first_end = t.Music.find("%\n\\endsong");
  ASSERT_NE(std::string::npos, first_end);
  EXPECT_EQ(R"(\bass\Es\wide\wide\varscore{\noteskip}\v{10})", t.Music.substr(0, first_end));
  const std::size_t second = t.Music.rfind("-%\n");
  ASSERT_NE(std::string::npos, second);
  EXPECT_EQ(R"(\h{-2}\universal\varscore{\Noteskip})", t.Music.substr(second + 3));
}

TEST(NotesState, OwedSpaceNotCarriedIntoNextEnvironment) {
  const auto t = TranslateMusicSource("80 2#8c\n!!\n!!\n80 4c");
  EXPECT_EQ(std::vector<std::string>{kMsgSpaceOwed}, notation_cases::LogMessages(t.Log));
  const std::size_t second = t.Music.rfind("-%\n");
  ASSERT_NE(std::string::npos, second);
  EXPECT_EQ(Out({kVs8, V(-2), F(1)}), t.Music.substr(second + 3));
}

// ---------------------------------------------------------------------------
// Note emission.

class NotesEmission : public ::testing::TestWithParam<MusicCase> {};
TEST_P(NotesEmission, Translates) { CheckMusicCase(GetParam()); }

std::string FullList() {
  std::vector<std::string> pieces{"\\group{"};
  for (int i = 0; i < 64; ++i) Append(pieces, {"\\\\{", "\\h", "0", "}"});
  Append(pieces, {"\\\\{", "\\h", "{-2}", "}", "}{"});
  for (int i = 0; i < 63; ++i) Append(pieces, {"\\\\", "0"});
  Append(pieces, {"\\\\", "{-2}", "}", "\\go"});
  return Layout(pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotesEmission,
    ::testing::Values(
        MusicCase{"DottedQuarter", "4.e", R"(\v0\.1)", {}},
        MusicCase{"InvisibleNoteHidesDots", "4.se", R"(\invi\v0\visi)", {}},
        MusicCase{"Rests", "4r 4.r", R"(\pv\pv\.1)", {}},
        MusicCase{"BarSignsPrintNoDots", "4.* : c", R"(\|\leftrepeat\v{-2}\.1)", {}},
        MusicCase{"PitchesNineAndTen", "++g ++a", R"(\h9\h{10})", {}},
        MusicCase{"ClefOffsetAdded", "\\bass c", R"(\bass\h{10})", {}},
        MusicCase{"PitchWrapsUpward", Repeat("+", 20) + "c", R"(\h{-125})", {}},
        MusicCase{"PitchWrapsDownward", Repeat("-", 20) + "c", R"(\h{114})", {}},
        MusicCase{"SignsBeforeRestDropped", "xr c", R"(\ph\h{-2})", {kMsgNoSignsHere}},
        MusicCase{"SignsBeforeBarDropped", "n* c", R"(\|\h{-2})", {kMsgNoSignsHere}},
        MusicCase{"YMarksWaitForLetter", "yr c", R"(\ph\y{-2}\h{-2})", {}},
        MusicCase{"ShiftedLeft", "4.\\shl xe", R"(\nullnote{\nostemtrue\emptyspace{-\nhw}\x0\v0\.1\nostemfalse})", {}},
        MusicCase{"ShiftedRight", "4.\\shr xe", R"(\nullnote{\nostemtrue\x0\emptyspace{\nhw}\v0\.1\nostemfalse})", {}},
        MusicCase{"LastShiftDirectionCounts", "\\shr\\shl c",
                  R"(\nullnote{\nostemtrue\emptyspace{-\nhw}\h{-2}\nostemfalse})", {}},
        MusicCase{"ShiftedHeadInChord", "$<\\shr c>", R"(\lchord\h{-2}\endchord)", {kMsgShiftInChord}},
        MusicCase{"ShiftedHeadWithoutMacro", "8 9 \\shr c", "", {kMsgTremoloShort, kMsgShiftNotWritten}},
        MusicCase{"TremoloQuarterInList", "{<8 9 4c>}", R"(\group{\\{}}{\\{-2}}\go)", {kMsgTremoloInList}},
        MusicCase{"BarAndRestPitchesInList", "{<c*r>}", R"(\group{\\{\h{-2}}\\{\|}\\{\ph}}{\\{-2}\\8\\4}\go)", {}},
        MusicCase{"SpaceNoteIsHeadWithoutPosition", "20 (<\xFC" "c>",
                  Out({VarScorePieces("Note"), T("\\group{"), T("\\\\{"), T("\\invi"), H(4), T("\\visi"), T("}"),
                       T("\\\\{"), H(-2), T("}"), T("}{"), T("\\\\"), T("4"), T("\\\\"), T("{-2}"), T("}"),
                       T("\\uslur"), T("2"), T("2"), T("\\go")}),
                  {}},
        MusicCase{"ChordIsOnePosition", "{<4$<ce>g>}", R"(\group{\\{\lchord\v{-2}\v0\endchord}\\{\v2}}{\\0\\2}\go)", {}},
        MusicCase{"SixtyFifthHeadOverwritesLast", "{<" + Repeat("e", 64) + "c>}", FullList(),
                  {kMsgListFull, kMsgListFull}}),
    CaseName);

// ---------------------------------------------------------------------------
// Durations and spacing.

class NotesSpacing : public ::testing::TestWithParam<MusicCase> {};
TEST_P(NotesSpacing, Translates) { CheckMusicCase(GetParam()); }

/// "#" followed by `count` digits 1, broken into source lines of 75 characters.
std::string WholeDigits(int count) {
  std::string out = "#";
  for (int i = 0; i < count; ++i) out += (i > 0 && i % 75 == 0) ? "\n1" : "1";
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotesSpacing,
    ::testing::Values(
        MusicCase{"QuarterWithEighthUnit", "80 4c", Out({kVs8, V(-2), F(1)}), {}},
        MusicCase{"DottedQuarter", "80 4.c", Out({kVs8, V(-2), T("\\."), T("1"), F(2)}), {}},
        MusicCase{"ShorterThanUnit", "80 6c", Out({kVs8, NotePieces('s', -2)}), {}},
        MusicCase{"RemainderDropped", "80 8.c", Out({kVs8, NotePieces('a', -2), T("\\."), T("1")}), {}},
        MusicCase{"InvisibleDotLengthensSpace", "80 4\xF8" "c", Out({kVs8, V(-2), F(2)}), {}},
        MusicCase{"InitialPart", "80 2#8c d", Out({kVs8, H(-2), F(3), H(-1), F(3)}), {}},
        MusicCase{"InitialPartWithRootSign", "80 2\xFB" "8c d", Out({kVs8, H(-2), F(3), H(-1), F(3)}), {}},
        MusicCase{"QuestionMarkPaysOwedSpace", "80 2#8c??", Out({kVs8, H(-2), F(3)}), {}},
        MusicCase{"OwedSpaceAtEnd", "80 2#8c", Out({kVs8, H(-2)}), {kMsgSpaceOwed}},
        MusicCase{"InitialPartEqualsWhole", "80 2#2c d", Out({kVs8, H(-2), F(3), H(-1), F(3)}), {}},
        MusicCase{"InitialPartOneUnitShort", "80 2#4.c d", Out({kVs8, H(-2), F(2), F(1), H(-1), F(3)}), {}},
        MusicCase{"InitialPartBelowUnit", "80 4#6c d", Out({kVs8, V(-2), F(1), V(-1), F(1)}), {kMsgRemainder}},
        MusicCase{"ValueDigitResetsInitialPart", "80 2#8? 4c", Out({kVs8, V(-2), F(1)}), {}},
        MusicCase{"SuppressedSpaceKeepsInitialPart", "80 2#8\xFD" "c?",
                  Out({kVs8, T("\\invi"), H(4), T("\\visi"), H(-2), F(3)}), {}},
        MusicCase{"FillerKeepsNextInitialPart", "80 2#8c #4d e",
                  Out({kVs8, H(-2), F(3), H(-1), F(1), F(2), H(0), F(3)}), {}},
        MusicCase{"FillerKeepsSuppressedSpace", "80 2#8c \xFD" "d",
                  Out({kVs8, H(-2), F(3), T("\\invi"), H(4), T("\\visi"), H(-1), F(3)}), {}},
        MusicCase{"OwedSpacePaidBeforeChord", "80 2#8c $<eg> d",
                  Out({kVs8, H(-2), F(3), T("\\lchord"), H(0), H(2), T("\\endchord"), F(3), H(-1), F(3)}), {}},
        MusicCase{"BarRestsPayNothing", "80 2#8c t1 d", Out({kVs8, H(-2), T("\\pg"), F(3), H(-1), F(3)}), {}},
        MusicCase{"BarSignGetsNoSpace", "80 4c * d", Out({kVs8, V(-2), F(1), T("\\|"), V(-1), F(1)}), {}},
        MusicCase{"SpaceNoteGetsSpace", "80 4.\xFC", Out({kVs8, T("\\invi"), V(4), T("\\visi"), F(2)}), {}},
        MusicCase{"DotsAboveSevenCountAsSeven", "80 1.....\xF8\xF8\xF8" "c",
                  Out({kVs8, NotePieces('g', -2), T("\\."), T("5"), F(14)}), {}},
        MusicCase{"SpaceDotsDownTo128th", "10 1...\xF8\xF8\xF8\xF8#1........c",
                  Out({VarScorePieces("NOTE"), NotePieces('g', -2), T("\\."), T("3")}), {kMsgDotBelow128th}},
        MusicCase{"SpaceDotBelow128th", "4#7.c", R"(\v{-2})", {kMsgDotBelow128th}},
        MusicCase{"InvisibleDotInSpaceMode", "4#\xF8" "c", R"(\v{-2})", {kMsgInvisibleDotInSpace}},
        MusicCase{"DotLimitHoldsInSpaceMode", "80 4.....#8.c?", Out({kVs8, V(-2), T("\\."), T("5"), F(2)}),
                  {kMsgTooManyDots, kMsgRemainder}},
        MusicCase{"ScoreUnitChangeLeavesRemainder", "80 2#8c 40 d",
                  Out({kVs8, H(-2), VarScorePieces("note"), T("\\invi"), V(4), T("\\visi"), V(-1)}), {kMsgRemainder}},
        MusicCase{"OwedSpaceWaitsWhileNoScoreUnit", "80 2#8c \\width d", Out({kVs8, H(-2), T("\\width"), T("{1}{1}"), H(-1)}),
                  {kMsgSpaceOwed}},
        MusicCase{"SpaceModeEndsAtQuestionMarkAndBar", "#?4c #*4d", R"(\v{-2}\|\v{-1})", {}},
        MusicCase{"NoScoreUnitNoSpace", "2#8c d", R"(\h{-2}\h{-1})", {}},
        MusicCase{"InitialPartSumSaturates", "10 1" + WholeDigits(300) + "c",
                  Out({VarScorePieces("NOTE"), NotePieces('g', -2), FillerPieces('g', 254)}), {kMsgInitialTooLarge}},
        MusicCase{"FillerCountCapped", "20 2" + WholeDigits(200) + "c",
                  Out({VarScorePieces("Note"), H(-2), FillerPieces('h', 254)}), {kMsgInitialTooLarge}},
        MusicCase{"AccentSwitchedOffForFillers", "80 \\stac<4c d>",
                  Out({kVs8, T("\\stac"), V(-2), T("\\noaccent"), F(1), T("\\stac"), V(-1), T("\\noaccent"), F(1)}), {}},
        MusicCase{"FillersInList", "80 {<4.c>}",
                  Out({kVs8, T("\\group{"), T("\\\\{"), V(-2), T("\\."), T("1"), T("}"), T("\\\\{"), T("\\invi"),
                       NotePieces('a', 4), T("}"), T("\\\\{"), NotePieces('a', 4), T("\\visi"), T("}"), T("}{"),
                       T("\\\\"), T("{-2}"), T("\\\\"), T("4"), T("\\\\"), T("4"), T("}"), T("\\go")}),
                  {}}),
    CaseName);

// ---------------------------------------------------------------------------
// Accidentals and transposition.

class NotesAccidentals : public ::testing::TestWithParam<MusicCase> {};
TEST_P(NotesAccidentals, Translates) { CheckMusicCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, NotesAccidentals,
    ::testing::Values(
        MusicCase{"NaturalThenSharp", "4nxe", R"(\n0\x0\v0)", {}},
        MusicCase{"YMarksAroundSharp", "4yxye", R"(\y0\x0\y0\v0)", {}},
        MusicCase{"NaturalThenYMark", "nyc", R"(\n{-2}\y{-2}\h{-2})", {}},
        MusicCase{"SingleAndDoubleSigns", "xc bc xxc bbc", R"(\x{-2}\h{-2}\b{-2}\h{-2}\xx{-2}\h{-2}\bb{-2}\h{-2})", {}},
        MusicCase{"TripleSharpRefused", "xxxc", R"(\h{-2})", {kMsgAccidentalMax}},
        MusicCase{"TripleFlatRefused", "bbbc", R"(\h{-2})", {kMsgAccidentalMax}},
        MusicCase{"DotsAfterNote", "4.xe", R"(\x0\v0\.1)", {}},
        MusicCase{"SignsWaitBehindSpaceNote", "20 x\xFC" "c",
                  Out({VarScorePieces("Note"), T("\\invi"), H(4), T("\\visi"), T("\\x"), T("{-2}"), H(-2)}), {}},
        MusicCase{"TransposeGToA", "\\A\\shiftfrom\\G0 f nf xc", R"(\A\h2\n2\h2\x{-1}\h{-1})", {}},
        MusicCase{"TransposeNeutral", "\\C\\shiftfrom\\C0 xe ne e", R"(\C\x0\h0\n0\h0\h0)", {}},
        MusicCase{"TransposeRefused", "\\Cis\\shiftfrom\\Ces0 xxf", R"(\Cis\h1)", {kMsgNotTransposable}},
        MusicCase{"YMarkTakesTransposedPitch", "\\A\\shiftfrom\\G0 yf", R"(\A\y2\h2)", {}},
        MusicCase{"ShiftOctavesOnlyWithMarks", "\\shiftfrom\\C+1 c +c c", R"(\h{-2}\h5\h5)", {}},
        MusicCase{"ShiftOctavesAddedToDownwardMarks", "\\shiftfrom\\C-1 -c c", R"(\h{-16}\h{-16})", {}}),
    CaseName);

struct TransposeRow {
  const char* Name;
  int InputKey, OutputKey, ShiftSteps;
  char Letter;
  int Pitch;
  bool Natural;
  int Accidentals;
  int ExpectedPitch;
  bool ExpectedNatural;
  int ExpectedAccidentals;
  bool Refused;
};
void PrintTo(const TransposeRow& row, std::ostream* os) { *os << row.Name; }

class NotesTransposeAccidentals : public ::testing::TestWithParam<TransposeRow> {};

TEST_P(NotesTransposeAccidentals, MovesNoteAndRecomputesSigns) {
  const TransposeRow& row = GetParam();
  JobFixture fixture("x\n");
  MusicState& m = fixture.translator.Music;
  m.Transposing = true;
  m.InputKey = static_cast<std::int8_t>(row.InputKey);
  m.OutputKey = static_cast<std::int8_t>(row.OutputKey);
  m.ShiftSteps = static_cast<std::int8_t>(row.ShiftSteps);
  m.NotePitch = static_cast<std::int8_t>(row.Pitch);
  m.Natural = row.Natural;
  m.Accidentals = static_cast<std::int8_t>(row.Accidentals);
  TransposeAccidentals(fixture.translator, row.Letter);
  EXPECT_EQ(row.ExpectedPitch, m.NotePitch);
  EXPECT_EQ(row.ExpectedNatural, m.Natural);
  EXPECT_EQ(row.ExpectedAccidentals, m.Accidentals);
  EXPECT_EQ(row.Refused, fixture.Log().find(kMsgNotTransposable) != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NotesTransposeAccidentals,
    ::testing::Values(
        // name, input key, output key, steps, letter, pitch, natural, signs -> pitch, natural, signs, refused
        TransposeRow{"GToA_Plain", 1, 3, 1, 'f', 1, false, 0, 2, false, 0, false},
        TransposeRow{"GToA_Natural", 1, 3, 1, 'f', 1, true, 0, 2, true, 0, false},
        TransposeRow{"GToA_Sharp", 1, 3, 1, 'c', -2, false, 1, -1, false, 1, false},
        TransposeRow{"CToC_Sharp", 0, 0, 0, 'e', 0, false, 1, 0, false, 1, false},
        TransposeRow{"CToC_Natural", 0, 0, 0, 'e', 0, true, 0, 0, true, 0, false},
        TransposeRow{"EsToD_Plain", -3, 2, -1, 'e', 0, false, 0, -1, false, 0, false},
        TransposeRow{"EsToD_Natural", -3, 2, -1, 'e', 0, true, 0, -1, false, 1, false},
        TransposeRow{"EsToD_Flat", -3, 2, -1, 'e', 0, false, -1, -1, true, 0, false},
        TransposeRow{"FToG_Flat", -1, 1, 1, 'h', 4, false, -1, 5, true, 0, false},
        TransposeRow{"FToC_Natural", -1, 0, -3, 'h', 4, true, 0, 1, false, 1, false},
        TransposeRow{"CToH_Plain", 0, 5, 6, 'h', 4, false, 0, 10, false, 0, false},
        TransposeRow{"CToH_SharpBecomesDouble", 0, 5, 6, 'h', 4, false, 1, 10, false, 2, false},
        TransposeRow{"CesToCis_DoubleSharpRefused", -7, 7, 0, 'f', 1, false, 2, 1, false, 0, true},
        TransposeRow{"CToCes_DoubleFlatRefused", 0, -7, 0, 'f', 1, false, -2, 1, false, 0, true}),
    [](const ::testing::TestParamInfo<TransposeRow>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace korvelt
