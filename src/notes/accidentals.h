// Accidentals, "\y" marks, transposition of a note into the output key, and dots.
#pragma once

#include "driver/job.h"
#include "music/music_state.h"
#include "music/output_writer.h"
#include "notes/note_emission.h"

namespace korvelt {

/// EmitAccidentals for a note with signs or "y" marks given, or transposed.
void EmitGivenAccidentals(Job& job, MusicState& m, char letter);

/// Writes the signs typed before a note letter, transposed when a
/// transposition is in force.
inline void EmitAccidentals(Job& job, MusicState& m, char letter) {
  // Most notes have no sign at all.
  if (m.Transposing || m.Natural || m.Accidentals != 0 || m.YMarksBefore != 0 || m.YMarksAfter != 0) {
    EmitGivenAccidentals(job, m, letter);
  }
}

/// Moves the note by the transposition and recomputes its signs for the output key.
void TransposeAccidentals(Job& job, MusicState& m, char letter);

/// Writes the printed dots of a visible note.
inline void EmitDots(Job& job, MusicState& m, char kind) {
  if (m.Dots > 0 && kind != 's' && !m.NullNotePrefix && !IsBarKind(kind)) {
    EmitText(job, m, "\\.");
    EmitNumber(job, m, m.Dots);
  }
}

}  // namespace korvelt
