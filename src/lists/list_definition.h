// Commands that open lists (groups, beam and slur boxes) and add slurs,
// beams and an explicit beam list to a group.
#pragma once

#include <string>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// Opens a list of the kind: EnvGroup, EnvLowerBeam, EnvUpperBeam, EnvLowerSlur or EnvUpperSlur.
void StartList(Translator& t, EnvKind kind);

void DefineGroupSlur(Translator& t, std::string_view slur_macro);
void DefineGroupBeam(Translator& t, bool lower);
void CopyBeamList(Translator& t);
void GoCommand(Translator& t);

}  // namespace korvelt
