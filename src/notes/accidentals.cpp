// Accidentals and "\y" marks, a note's transposition into the output key,
// and dots.
#include "notes/accidentals.h"

#include <cstdlib>
#include <string_view>

#include "music/output_writer.h"
#include "notes/note_emission.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "source/diagnostics.h"

namespace korvelt {
namespace {

constexpr std::string_view kLetters = "cdefgah";

// A key number against a letter's range gives the letter's alteration. For 'c' {-5, 1}, key 2
// sharpens it, key -6 flattens it, and keys -5..1 leave it natural.
struct KeyRange {
  int Low;   // keys below this flatten the letter
  int High;  // keys above this sharpen it
};

KeyRange KeyRangeOf(char letter) {
  switch (letter) {
    case 'c': return {-5, 1};
    case 'd': return {-3, 3};
    case 'e': return {-1, 5};
    case 'f': return {-6, 0};
    case 'g': return {-4, 2};
    case 'a': return {-2, 4};
    case 'h': return {0, 6};
    // Only the seven letters of kLetters are valid; any other letter stops the program.
    default: InternalStop();
  }
}

/// The alteration a key gives a letter: +1 sharp, -1 flat, 0 natural.
int KeyAlteration(KeyRange range, int key) {
  if (key > range.High) return 1;
  if (key < range.Low) return -1;
  return 0;
}

const char* AccidentalMacro(int value) {
  switch (value) {
    case -2: return "\\bb";
    case -1: return "\\b";
    case 1: return "\\x";
    case 2: return "\\xx";
    default: InternalStop();
  }
}

void EmitMark(Translator& t, const char* macro) {
  MusicState& m = t.Music;
  EmitText(t, macro);
  EmitNumber(t, m.NotePitch);
}

}  // namespace

// Worked example: 'f' with no sign, InputKey 1, ShiftSteps 1. The key's +1 is assumed; since key 1
// is above f's High of 0, relative = 1 - 1 = 0. The output letter is kLetters[(3 + 1 + 14) % 7] =
// 'g'. With OutputKey 2, g's range {-4, 2} gives 0, so the alteration 0 matches the key and no
// sign is written.
void TransposeAccidentals(Translator& t, char letter) {
  MusicState& m = t.Music;
  bool no_sign = false;
  m.NotePitch = Wrap8(m.NotePitch + m.ShiftSteps);
  const KeyRange input = KeyRangeOf(letter);
  if (!m.Next.Natural && m.Next.Accidentals == 0) {
    no_sign = true;
    m.Next.Accidentals = static_cast<std::int8_t>(KeyAlteration(input, m.InputKey));
  }
  // relative is the written alteration measured against what the input key already gives the
  // letter; a natural counts as cancelling the key's sign.
  int relative = 0;
  if (m.InputKey > input.High) {
    relative = m.Next.Natural ? -1 : m.Next.Accidentals - 1;
  } else if (m.InputKey < input.Low) {
    relative = m.Next.Natural ? 1 : m.Next.Accidentals + 1;
  } else {
    relative = m.Next.Natural ? 0 : m.Next.Accidentals;
  }
  m.Next.Natural = false;
  m.Next.Accidentals = 0;
  const auto index = static_cast<int>(kLetters.find(letter));
  // Adding 14 keeps the modulo operand non-negative for shifts down to -14.
  const char output_letter = kLetters[static_cast<std::size_t>((index + m.ShiftSteps + 14) % 7)];
  const KeyRange output = KeyRangeOf(output_letter);
  const int alteration = relative + KeyAlteration(output, m.OutputKey);
  if (no_sign && alteration == KeyAlteration(output, m.OutputKey)) return;
  if (std::abs(alteration) > 2) {
    ReportError(t.Report, "!Nicht transponierbare Vorzeichen! (-> Gar keine gesetzt.)");
    return;
  }
  // When the output needs no alteration but its key would give one, a natural is written instead.
  if (alteration == 0) {
    m.Next.Natural = true;
  } else {
    m.Next.Accidentals = static_cast<std::int8_t>(alteration);
  }
}

// Output order is the "\y" marks typed before the signs, the natural, the sharp or flat, then the
// later "\y" marks, each followed by the note's pitch number. Every count and flag is cleared as
// it is written.
void EmitGivenAccidentals(Translator& t, char letter) {
  MusicState& m = t.Music;
  if (m.Next.Transposing) TransposeAccidentals(t, letter);
  for (; m.Next.YMarksBefore > 0; --m.Next.YMarksBefore) EmitMark(t, "\\y");
  if (m.Next.Natural) {
    m.Next.Natural = false;
    EmitMark(t, "\\n");
  }
  if (m.Next.Accidentals != 0) {
    // A value beyond ±2 is reported and dropped.
    if (std::abs(m.Next.Accidentals) > 2) {
      ReportError(t.Report, "!Höchstens ein doppeltes Vorzeichen! -> keins gesetzt."_cp);
    } else {
      EmitMark(t, AccidentalMacro(m.Next.Accidentals));
    }
    m.Next.Accidentals = 0;
  }
  for (; m.Next.YMarksAfter > 0; --m.Next.YMarksAfter) EmitMark(t, "\\y");
}

}  // namespace korvelt
