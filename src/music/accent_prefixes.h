// Fixed accents: "^" or "_" with a text, attached to the next note.
#pragma once

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Writes one or two fixed accents ("^" then "_") and opens the prefix
/// environment that the next note closes.
void FixedAccent(Job& job, MusicState& m, char accent);

}  // namespace korvelt
