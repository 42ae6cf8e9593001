// Accidentals, "\y" marks, transposition of a note into the output key, and dots.
#pragma once

#include "music/translator.h"
#include "music/music_state.h"
#include "music/output_writer.h"
#include "notes/note_emission.h"

namespace korvelt {

/// EmitAccidentals for a note with signs or "y" marks given, or transposed.
void EmitGivenAccidentals(Translator& t, char letter);

/// Writes the signs typed before a note letter, transposed when a
/// transposition is in force.
inline void EmitAccidentals(Translator& t, char letter) {
  MusicState& m = t.Music;
  // Most notes have no sign at all.
  if (m.Next.Transposing || m.Next.Natural || m.Next.Accidentals != 0 || m.Next.YMarksBefore != 0 || m.Next.YMarksAfter != 0) {
    EmitGivenAccidentals(t, letter);
  }
}

/// Moves the note by the transposition and recomputes its signs for the output key.
void TransposeAccidentals(Translator& t, char letter);

/// Writes the printed dots of a visible note.
inline void EmitDots(Translator& t, char kind) {
  MusicState& m = t.Music;
  if (m.Dots > 0 && kind != 's' && !m.Next.NullNotePrefix && !IsBarKind(kind)) {
    EmitText(t, "\\.");
    EmitNumber(t, m.Dots);
  }
}

}  // namespace korvelt
