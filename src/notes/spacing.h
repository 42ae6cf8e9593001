// The horizontal space after each note: invisible filler notes of the
// score unit's value, and the part of a space postponed to the next note.
#pragma once

#include <cstdint>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// The space owed after the current note value, in 128ths, at least one score unit.
std::uint8_t NoteSpace(const MusicState& m);

/// Writes the fillers of the note just written, or postpones part of its space.
void SpaceAfterNote(Job& job, MusicState& m);

/// Writes the space still owed, leaving space mode as it is.
void PayPendingSpace(Job& job, MusicState& m);

/// Writes the space still owed after the previous note and ends space mode.
inline void FlushPendingSpace(Job& job, MusicState& m) {
  if (job.PendingSpace != 0) PayPendingSpace(job, m);  // nothing owed is the rule
  m.SpaceMode = false;
}

/// Writes n invisible filler notes of the score unit's value.
void EmitFillers(Job& job, MusicState& m, int count);

}  // namespace korvelt
