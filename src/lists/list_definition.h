// Commands that open lists (groups, beam and slur boxes) and add slurs,
// beams and an explicit beam list to a group.
#pragma once

#include <string>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Opens a list of the kind: EnvGroup, EnvLowerBeam, EnvUpperBeam, EnvLowerSlur or EnvUpperSlur.
void StartList(Job& job, MusicState& m, EnvKind kind);

void DefineGroupSlur(Job& job, MusicState& m, std::string& command_name);
void DefineGroupBeam(Job& job, MusicState& m, std::string& command_name);
void CopyBeamList(Job& job, MusicState& m, std::string& command_name);
void GoCommand(Job& job, MusicState& m, std::string& command_name);

}  // namespace korvelt
