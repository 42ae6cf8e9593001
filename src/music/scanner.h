// The music translator: one music environment from its "!!" to the next.
#pragma once

#include "driver/job.h"

namespace korvelt {

/// Translates the music environment that has just been opened.
void TranslateMusic(Job& job);

}  // namespace korvelt
