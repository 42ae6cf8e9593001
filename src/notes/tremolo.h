// Tremolo notes: strokes drawn as beams through or beside the stem.
#pragma once

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// A tremolo note outside a list: the note, then an invisible group of
/// three null notes joined by one beam per stroke, then an invisible tail.
void EmitTremolo(Translator& t, char kind);

/// A tremolo note inside a list: written plainly and recorded with the
/// tremolo unit as its value. Returns the note value to put back after
/// the note has been recorded.
DurationCode EmitListTremolo(Translator& t, char kind);

}  // namespace korvelt
