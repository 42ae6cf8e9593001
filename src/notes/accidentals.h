// Accidentals, "\y" marks, transposition of a note into the output key, and dots.
#pragma once

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Writes the signs typed before a note letter, transposed when a
/// transposition is in force.
void EmitAccidentals(Job& job, MusicState& m, char letter);

/// Moves the note by the transposition and recomputes its signs for the output key.
void TransposeAccidentals(Job& job, MusicState& m, char letter);

/// Writes the printed dots of a visible note.
void EmitDots(Job& job, MusicState& m, char kind);

}  // namespace korvelt
