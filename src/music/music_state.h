// The record of one music environment, and the note-value tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/host.h"

namespace korvelt {

/// A note value as one letter: g whole, h half, v quarter, a eighth,
/// s sixteenth, z 32nd, d 64th, o 128th.
using DurationCode = char;

/// Kinds of the entries of the environment stack.
enum EnvKind : std::uint8_t {
  EnvEmpty = 0,       // an unused entry
  EnvBase = 1,        // the music environment itself
  EnvSimple = 2,      // "<" ... ">": \wo{ ... }
  EnvAccent = 3,      // a variable accent
  EnvChordRight = 4,  // \rchord
  EnvChordLeft = 5,   // \lchord
  EnvGroup = 6,       // \group
  EnvLowerBeam = 7,   // \lbeam
  EnvUpperBeam = 8,   // \ubeam
  EnvLowerSlur = 9,   // \lslur
  EnvUpperSlur = 10,  // \uslur
  EnvTwo = 11,        // \two
  EnvCrescArg = 12,   // \cresc or \decresc with an environment
  EnvLiftbox = 13,    // \liftbox
  EnvNullbox = 14,    // \nullbox
  EnvPrefix = 15,     // closed by the next note: \nullnote, fixed accents, ...
  EnvIgnored = 16,    // a refused environment: its ">" writes nothing
  EnvNoScore = 17,    // "<" under \noscore
};

inline constexpr int kListSize = 64;    // entries of the list tables
inline constexpr int kBeamRanges = 8;   // beams of one group
inline constexpr int kStackSize = 8;    // entries of the environment stack

struct BeamRange {
  std::uint8_t FirstPosition = 0;
  std::uint8_t LastPosition = 0;
};

/// What the next note owes beyond its head, or the modes that ask more of
/// it: all zero for a plain note, so that one look at these sixteen bytes
/// tells (NextNoteIsPlain).
struct NextNoteState {
  std::int16_t ExplicitSpace = 0;      // space after the next note, in 128ths, from space mode
  bool InList = false;                 // between the "<" and ">" of a list definition
  bool InChord = false;                // a chord environment is open
  bool AccentEndPending = false;       // "\noaccent" is owed before the next note
  bool AccentSuspended = false;        // the variable accent is switched off for invisible notes
  bool NullNotePrefix = false;         // a prefix for an invisible note waits for its note
  bool ShiftedHeadPending = false;     // \shr or \shl waits for the next note
  bool InvisibleFill = false;          // "\invi" written for fillers, "\visi" owed
  bool Transposing = false;            // input transposition in force
  bool Natural = false;                // "n" given for the next note
  std::int8_t Accidentals = 0;         // +1 per "x", -1 per "b" before the next note
  std::uint8_t YMarksBefore = 0;       // "y" given before any accidental or natural
  std::uint8_t YMarksAfter = 0;        // "y" given after an accidental or natural
  bool SpaceMode = false;              // digits and dots now give ExplicitSpace
  bool SuppressNextSpace = false;      // no space after the next note
};

static_assert(sizeof(NextNoteState) == 16 && std::is_trivially_copyable_v<NextNoteState>,
              "the plain-note test reads the whole group as two words");

/// Everything about the music environment being translated. A fresh record
/// starts every music environment; arrays are used from index 1.
struct MusicState {
  NextNoteState Next;

  // The note value and the pitch of the notes.
  DurationCode NoteDuration = 'h';     // note value of the following notes
  std::uint8_t Dots = 0;               // dots of the note value, 0..5
  std::uint8_t InvisibleDots = 0;      // invisible dots of the note value, 0..5
  DurationCode TremoloUnit = ' ';      // smallest tremolo unit; blank: no tremolo
  std::int8_t Octave = 0;              // octave of the notes
  std::int8_t OctaveMarks = 0;         // octave marks since the last note
  std::int8_t NotePitch = 0;           // diatonic step of the note being written
  bool ShiftRight = false;             // the pending shifted head goes right

  // Clef, keys and the input transposition.
  std::int8_t ClefOffset = 0;          // diatonic offset of the clef
  std::int8_t OutputKey = 0;           // key of the output, sharps positive
  std::int8_t InputKey = 0;            // key of the input for transposition
  std::int8_t ShiftSteps = 0;          // diatonic steps of the input transposition
  std::int8_t ShiftOctaves = 0;        // octaves of the input transposition

  // The horizontal space: score unit, spacing pattern and space mode.
  bool ScoreUnitSet = false;           // a score unit has been fixed with "0"
  std::uint8_t ScoreUnit = 0;          // the score unit in 128ths
  bool SpacingPatternActive = true;    // a spacing pattern, not a fixed width, is in force
  bool NoScore = false;                // \noscore in force
  DurationCode SpaceDuration = 'h';    // value of the last digit given in space mode
  std::uint8_t SpaceDots = 0;          // dots accepted after the last space-mode digit
  std::string SpacingStyle = "\\universal";  // the current spacing-pattern macro

  // The environments open, and the variable accent.
  std::array<std::uint8_t, kStackSize + 1> EnvStack{0, EnvBase};  // [1] innermost
  bool TwoActive = false;              // a \two environment is open
  bool TwoUpperHalf = false;           // inside \two, still in the upper half
  std::string AccentCommand;           // macro of the current variable accent, set before its environment opens

  // The list being defined, and its group's beams.
  bool ListElementOpen = false;        // "\\{" was written for the current list element
  bool GroupPending = false;           // a list was defined and waits for its \go
  bool BeamsDefined = false;           // a beam was defined for the group being built
  bool BeamListGiven = false;          // a \beamlist was given for the group
  bool BeamsUp = false;                // the group's beams point up
  bool InverseHalfBeams = false;       // \invershalfbeams is in force
  std::uint8_t ListHeadCount = 0;      // note heads recorded in the list, 0..64
  std::uint8_t ListPositionCount = 0;  // note positions recorded in the list, 0..64
  std::uint8_t BeamCount = 0;          // beams defined for the group, 0..8
  std::array<DurationCode, kListSize + 1> ListDurations{};  // per position: value, or t for a bar sign
  std::array<std::uint8_t, kListSize + 1> ListHeadEnd{};    // per position: head count after its last head
  std::array<std::int8_t, kListSize + 1> ListPitches{};     // per head: its pitch
  std::array<BeamRange, kBeamRanges + 1> BeamRanges{};      // the group's beams as position ranges

  // The output line, and the warnings given once.
  std::uint8_t OutputColumn = 0;       // characters on the current output line
  std::array<bool, 256> UnknownCharReported{};  // per code: its unknown-character warning was given
};

/// True when the next note owes nothing beyond its head, and no mode asks
/// more of it.
inline bool NextNoteIsPlain(const MusicState& m) {
  std::array<std::uint64_t, 2> words{};
  std::memcpy(words.data(), &m.Next, sizeof words);
  return (words[0] | words[1]) == 0;
}

/// True when any entry of the environment stack holds the kind. The eight
/// entries are compared at once as the bytes of one word.
inline bool StackHolds(const MusicState& m, EnvKind kind) {
  static_assert(kStackSize == 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  std::uint64_t entries = 0;
  std::memcpy(&entries, &m.EnvStack[1], sizeof entries);
  const std::uint64_t differences = entries ^ (kOnes * kind);
  // Exact test for a zero byte: no byte borrows unless a lower one is zero.
  return ((differences - kOnes) & ~differences & (kOnes << 7)) != 0;
}

/// Signed 8-bit arithmetic wraps, as the notation's pitch arithmetic expects.
constexpr std::int8_t Wrap8(int value) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF)); }

/// The note value of a digit 1..8.
DurationCode DigitToDuration(char digit);
/// The place of each note value among g h v a s z d o, 0..7; -1 for a code
/// that is no note value.
inline constexpr auto kDurationIndexes = [] {
  std::array<std::int8_t, 256> indexes{};
  indexes.fill(-1);
  const std::string_view letters = "ghvaszdo";
  for (std::size_t i = 0; i < letters.size(); ++i) indexes[static_cast<unsigned char>(letters[i])] = static_cast<std::int8_t>(i);
  return indexes;
}();

/// The place of a note value among g h v a s z d o, 0..7; for a code that is
/// no note value, an internal stop.
inline int DurationIndex(DurationCode code) {
  const int index = kDurationIndexes[static_cast<unsigned char>(code)];
  if (index < 0) InternalStop();
  return index;
}
/// The length of a note value in 128ths; anything else is an internal stop.
std::uint8_t DurationToUnits(DurationCode code);
/// The note value of a length 1, 2, 4, ..., 128; anything else is an internal stop.
DurationCode UnitsToDuration(std::uint8_t units);

/// 2 to the power n for n = 0..7; 8 or more is an internal stop with a message.

}  // namespace korvelt
