// The music translator: one music environment from its "!!" to the next.
#pragma once

#include "music/translator.h"

namespace korvelt {

/// Translates the music environment that has just been opened.
void TranslateMusic(Translator& t);

}  // namespace korvelt
