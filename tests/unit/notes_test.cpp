/*
 * Unit tests for note values and accidentals. They check the table linking duration digits, codes
 * and units, and the faults raised for values outside that table. They check that state is reset
 * between environments translated from a source, and how accidentals are transposed. The
 * environment tests run whole sources through TranslateMusicSource and compare slices of the
 * generated music text. The transposition test sets MusicState fields on a fixture's translator
 * and calls TransposeAccidentals once per table row.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "notation_cases.h"
#include "music/music_state.h"
#include "notes/accidentals.h"

namespace korvelt {
namespace {

using notation_cases::Append;
using notation_cases::FillerPieces;
using testing::JobFixture;
using notation_cases::kMsgSpaceOwed;
using notation_cases::Layout;
using notation_cases::NotePieces;
using testing::TranslateMusicSource;
using notation_cases::VarScorePieces;

// A row counts as refused exactly when this message appears in the fixture's log.
const std::string kMsgNotTransposable = "!Nicht transponierbare Vorzeichen! (-> Gar keine gesetzt.)";

/// Joins groups of writes and lays them out under the column rule.
std::string Out(std::initializer_list<std::vector<std::string>> groups) {
  // Groups are appended in the order given, so Layout receives one flat sequence of writes.
  std::vector<std::string> pieces;
  for (const auto& group : groups) Append(pieces, group);
  return Layout(pieces);
}

const std::vector<std::string> kVs8 = VarScorePieces("notE");  // score unit an eighth
std::vector<std::string> F(int n) { return FillerPieces('a', n); }
std::vector<std::string> V(int pitch) { return NotePieces('v', pitch); }

// ---------------------------------------------------------------------------
// Note values and their lengths.

struct DurationRow {
  char Digit;
  char Code;
  int Units;
};

TEST(NotesDurations, DigitsValuesAndUnits) {
  // Units halve from each row to the next, so the digits run 1, 2, 4, 8, 6, 3, 5, 7 rather than in
  // numeric order.
  const DurationRow rows[] = {{'1', 'g', 128}, {'2', 'h', 64}, {'4', 'v', 32}, {'8', 'a', 16},
                              {'6', 's', 8},   {'3', 'z', 4},  {'5', 'd', 2},  {'7', 'o', 1}};
  for (const DurationRow& row : rows) {
    SCOPED_TRACE(row.Digit);
    EXPECT_EQ(row.Code, DigitToDuration(row.Digit));
    EXPECT_EQ(row.Units, DurationToUnits(row.Code));
    // Converting the units back must give the same code, which checks that the inverse table
    // agrees; the cast matches the uint8_t parameter.
    EXPECT_EQ(row.Code, UnitsToDuration(static_cast<std::uint8_t>(row.Units)));
  }
}

TEST(NotesDurations, ValuesOutsideTablesStopTheRun) {
  // Returns the RunFault code, or 0 if the call returned normally; any other exception escapes and
  // fails the test.
  const auto fault_code = [](auto&& call) {
    try {
      call();
    } catch (const RunFault& fault) {
      return static_cast<int>(fault.Code);
    }
    return 0;
  };
  // 24 falls between 16 and 32 and has no code, and 'x' is not a duration code; both must stop the
  // run with code 88.
  EXPECT_EQ(88, fault_code([] { UnitsToDuration(24); }));
  EXPECT_EQ(88, fault_code([] { DurationToUnits('x'); }));
}

TEST(NotesState, EveryEnvironmentStartsAfresh) {
  // Clef, key, note value and spacing style of the first environment do not
  // reach the second one.
  const auto t = TranslateMusicSource("4\\bass\\Es\\wide 0c\n!!\n!!\nc 0");
  // Everything before this marker is the first environment's output, so the comparison covers all
  // of it.
  const std::size_t first_end = t.Music.find("%\n\\endsong");
  ASSERT_NE(std::string::npos, first_end);
  EXPECT_EQ(R"(\bass\Es\wide\wide\varscore{\noteskip}\v{10})", t.Music.substr(0, first_end));
  // The last "-%\n" comes just before the second environment's output; skipping its 3 characters
  // leaves only that output, which must show the default settings again.
  const std::size_t second = t.Music.rfind("-%\n");
  ASSERT_NE(std::string::npos, second);
  EXPECT_EQ(R"(\h{-2}\universal\varscore{\Noteskip})", t.Music.substr(second + 3));
}

TEST(NotesState, OwedSpaceNotCarriedIntoNextEnvironment) {
  const auto t = TranslateMusicSource("80 2#8c\n!!\n!!\n80 4c");
  // Exactly one owed-space message is expected, and it comes from the first environment.
  EXPECT_EQ(std::vector<std::string>{kMsgSpaceOwed}, notation_cases::LogMessages(t.Log));
  const std::size_t second = t.Music.rfind("-%\n");
  ASSERT_NE(std::string::npos, second);
  // The second environment's output is only the score unit, one note and one filler, with no space
  // carried over.
  EXPECT_EQ(Out({kVs8, V(-2), F(1)}), t.Music.substr(second + 3));
}

// ---------------------------------------------------------------------------
// Accidentals and transposition.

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
// Lets gtest name a failing row by its Name instead of dumping its bytes.
void PrintTo(const TransposeRow& row, std::ostream* os) { *os << row.Name; }

class NotesTransposeAccidentals : public ::testing::TestWithParam<TransposeRow> {};

TEST_P(NotesTransposeAccidentals, MovesNoteAndRecomputesSigns) {
  const TransposeRow& row = GetParam();
  JobFixture fixture("x\n");
  MusicState& m = fixture.translator.Music;
  m.Next.Transposing = true;
  m.InputKey = static_cast<std::int8_t>(row.InputKey);
  m.OutputKey = static_cast<std::int8_t>(row.OutputKey);
  m.ShiftSteps = static_cast<std::int8_t>(row.ShiftSteps);
  m.NotePitch = static_cast<std::int8_t>(row.Pitch);
  m.Next.Natural = row.Natural;
  m.Next.Accidentals = static_cast<std::int8_t>(row.Accidentals);
  // For example, in EsToD_Natural, 'e' at pitch 0 marked natural, with keys -3 to 2 and a shift of
  // -1, must come back as pitch -1, not natural, with 1 sign.
  TransposeAccidentals(fixture.translator, row.Letter);
  EXPECT_EQ(row.ExpectedPitch, m.NotePitch);
  EXPECT_EQ(row.ExpectedNatural, m.Next.Natural);
  EXPECT_EQ(row.ExpectedAccidentals, m.Next.Accidentals);
  // The two refused rows expect 0 signs after the message, while their pitch keeps its input
  // value.
  EXPECT_EQ(row.Refused, fixture.Log().find(kMsgNotTransposable) != std::string::npos);
}

// The name generator uses each row's Name, so Name values must be unique, valid test names.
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
