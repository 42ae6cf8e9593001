// Commands that open lists (groups, beam and slur boxes) and add slurs,
// beams and an explicit beam list to a group.
#pragma once

#include <string>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// Opens a list of the kind: EnvGroup, EnvLowerBeam, EnvUpperBeam, EnvLowerSlur or EnvUpperSlur.
void StartList(Translator& t, EnvKind kind);

void DefineGroupSlur(Translator& t, std::string& command_name);
void DefineGroupBeam(Translator& t, std::string& command_name);
void CopyBeamList(Translator& t, std::string& command_name);
void GoCommand(Translator& t, std::string& command_name);

}  // namespace korvelt
