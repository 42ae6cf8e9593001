// The end of a group: the beam list computed from the note values, the
// beam macros and "\go".
#pragma once

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// Closes the pending group: writes its beam list, beams and "\go".
void CloseList(Translator& t);

}  // namespace korvelt
