// The horizontal space after each note: invisible filler notes of the
// score unit's value, and the part of a space postponed to the next note.
#pragma once

#include <cstdint>

#include "music/translator.h"
#include "music/music_state.h"
#include "music/output_writer.h"

namespace korvelt {

/// The space owed after the current note value, in 128ths, at least one score unit.
std::uint8_t NoteSpace(const MusicState& m);

/// Writes the fillers of the note just written, or postpones part of its space.
void SpaceAfterNote(Translator& t);

/// Writes the space still owed, leaving space mode as it is.
void PayPendingSpace(Translator& t);

/// Writes the space still owed after the previous note and ends space mode.
inline void FlushPendingSpace(Translator& t) {
  MusicState& m = t.Music;
  if (t.PendingSpace != 0) PayPendingSpace(t);  // nothing owed is the rule
  m.Next.SpaceMode = false;
}

/// Every invisible note stands on the middle line.
inline constexpr int kFillerPitch = 4;

/// The pieces of a run of filler notes of the value `unit` that follows
/// "\invi": their heads, then "\visi".
void AddFillerNotes(PieceGroup& group, DurationCode unit, int count);

/// Writes n invisible filler notes of the score unit's value.
void EmitFillers(Translator& t, int count);

}  // namespace korvelt
