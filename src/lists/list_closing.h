// The end of a group: the beam list computed from the note values, the
// beam macros and "\go".
#pragma once

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Closes the pending group: writes its beam list, beams and "\go".
void CloseList(Job& job, MusicState& m);

}  // namespace korvelt
