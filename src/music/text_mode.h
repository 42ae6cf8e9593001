// Text outside music environments, and the "!!" marks that open and close them.
#pragma once

#include "music/translator.h"

namespace korvelt {

/// Copies text to the translation until a music environment opens or the source ends.
void CopyText(Translator& t);

/// Decides what a "!" just consumed means: "!!" opens or closes a music
/// environment; a lone "!" is text outside music and a half "!!" inside.
void HandleBang(Translator& t, bool at_line_start);

/// Closes the open music environment in the translation.
void EndSong(Translator& t);

}  // namespace korvelt
