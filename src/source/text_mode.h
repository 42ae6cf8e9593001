// Text outside music environments, and the "!!" marks that open and close them.
#pragma once

#include "driver/job.h"

namespace korvelt {

/// Copies text to the translation until a music environment opens or the source ends.
void CopyText(Job& job);

/// Decides what a "!" just consumed means: "!!" opens or closes a music
/// environment; a lone "!" is text outside music and a half "!!" inside.
void HandleBang(Job& job, bool at_line_start);

/// Closes the open music environment in the translation.
void EndSong(Job& job);

}  // namespace korvelt
