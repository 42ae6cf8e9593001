// Fixed accents: "^" or "_" with a text, attached to the next note.
#pragma once

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// Writes one or two fixed accents ("^" then "_") and opens the prefix
/// environment that the next note closes.
void FixedAccent(Translator& t, char accent);

}  // namespace korvelt
