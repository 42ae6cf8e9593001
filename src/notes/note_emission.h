// Notes, rests, invisible notes, bar lines and repeat signs as MTeX macros.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "music/translator.h"
#include "music/music_state.h"
#include "music/output_writer.h"
#include "notes/spacing.h"

namespace korvelt {

/// Writes one note-like sign: a note letter c d e f g a h, "r" (rest), "s"
/// (invisible note), or a bar kind: "|" bar line, "t" double bar line,
/// "=", "1" "2" "3" repeat signs.
void EmitNote(Translator& t, char kind);

/// The diatonic step of a note letter with octave 0 and no clef; rests,
/// invisible notes and bar signs have a step of their own.
inline constexpr auto kLetterSteps = [] {
  std::array<std::int8_t, 256> steps{};
  steps.fill(-128);  // no note-like sign
  const std::string_view letters = "cdefgah";
  for (std::size_t i = 0; i < letters.size(); ++i) steps[static_cast<unsigned char>(letters[i])] = static_cast<std::int8_t>(i - 2);
  for (const char c : std::string_view("rs|t=123")) steps[static_cast<unsigned char>(c)] = 5;
  return steps;
}();

/// EmitNote for the common case: a note letter, a rest "r" or a bar line
/// "|" that owes nothing beyond itself (NextNoteIsPlain), with no tremolo,
/// whose head, dots and fillers are written as one group. False, with
/// nothing done, when the sign needs EmitNote. Inlined: it is most of what
/// the music loop does.
KORVELT_ALWAYS_INLINE bool EmitCommonNote(Translator& t, char kind) {
  MusicState& m = t.Music;
  if (!NextNoteIsPlain(m) || m.TremoloUnit != ' ' || m.EnvStack[1] == EnvPrefix || t.PendingSpace != 0) return false;
  m.ListElementOpen = false;
  if (m.OctaveMarks != 0) {
    const int octave = m.OctaveMarks < 0 ? m.OctaveMarks : m.OctaveMarks - 1;
    m.Octave = Wrap8(Wrap8(octave) + m.ShiftOctaves);
    m.OctaveMarks = 0;
  }
  PieceGroup group;
  if (kind == '|') {
    m.NotePitch = 8;
    group.Add("\\|");
    EmitGroup(t, group);
    return true;
  }
  if (kind == 'r') {
    m.NotePitch = 4;
    const char rest[] = {'\\', 'p', m.NoteDuration};
    group.Add(std::string_view(rest, sizeof rest));
  } else {
    m.NotePitch = Wrap8(Wrap8(kLetterSteps[static_cast<unsigned char>(kind)] + m.ClefOffset) + 7 * m.Octave);
    group.AddNoteHead(kNoteHeads[static_cast<std::size_t>(DurationIndex(m.NoteDuration))]
                                [static_cast<std::size_t>(m.NotePitch + 128)]);
  }
  if (m.Dots > 0) {
    group.Add("\\.");
    group.AddNumber(m.Dots);
  }
  if (m.ScoreUnitSet) {
    if (const int fillers = std::clamp(NoteSpace(m) >> std::countr_zero(m.ScoreUnit), 1, 255) - 1; fillers > 0) {
      if (StackHolds(m, EnvAccent)) {
        group.Add("\\noaccent");
        m.Next.AccentSuspended = true;
      }
      group.Add("\\invi");
      AddFillerNotes(group, UnitsToDuration(m.ScoreUnit), fillers);
      m.NotePitch = kFillerPitch;
    }
  }
  EmitGroup(t, group);
  return true;
}



/// The macro text of a note that is not a tremolo note.
void EmitPlainNote(Translator& t, char kind);

/// The head of a note by the current value and the pitch given: "\v{-2}".
/// Macro and pitch are two texts, so a line may end between them.
KORVELT_ALWAYS_INLINE void EmitNoteHead(Translator& t, int pitch) {
  MusicState& m = t.Music;
  const char macro[] = {'\\', m.NoteDuration};
  EmitText(t, std::string_view(macro, sizeof macro));
  EmitNumber(t, pitch);
}

/// FinishNoteElement for a note with prefix environments or the last filler of a run.
void FinishPrefixesAndFill(Translator& t);

/// Closes the prefix environments of a note, an owed "\visi" and the list element.
inline void FinishNoteElement(Translator& t) {
  MusicState& m = t.Music;
  if (m.EnvStack[1] == EnvPrefix || m.Next.InvisibleFill) FinishPrefixesAndFill(t);
  if (m.Next.InList) EmitText(t, "}");
}

/// Records a note head (with its pitch) in the open list.
void RecordListHead(Translator& t);
/// Records a head and a beam position in the open list.
void RecordListPosition(Translator& t, bool is_bar);

// What a kind of note-like sign is, asked several times for every note.
inline constexpr std::uint8_t kNoteLetterKind = 1;
inline constexpr std::uint8_t kBarKind = 2;
inline constexpr auto kKindClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : std::string_view("cdefgah")) classes[static_cast<unsigned char>(c)] = kNoteLetterKind;
  for (const char c : std::string_view("|t=123")) classes[static_cast<unsigned char>(c)] = kBarKind;
  return classes;
}();

/// True for the note letters c d e f g a h.
inline bool IsNoteLetter(char kind) { return kKindClasses[static_cast<unsigned char>(kind)] == kNoteLetterKind; }

/// True for the kinds that are bar lines and repeat signs.
inline bool IsBarKind(char kind) { return kKindClasses[static_cast<unsigned char>(kind)] == kBarKind; }

}  // namespace korvelt
