// Commands that wrap notes in an environment or mark them: variable
// accents, crescendo, boxes, null notes, chords, two voices and signs.
#pragma once

#include <string>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

void VariableAccentCommand(Job& job, MusicState& m, std::string& command_name);
void CrescCommand(Job& job, MusicState& m, std::string& command_name);
void LiftBoxCommand(Job& job, MusicState& m, std::string& command_name);
void NullBoxCommand(Job& job, MusicState& m, std::string& command_name);
void NullNoteCommand(Job& job, MusicState& m, std::string& command_name);
void ChordCommand(Job& job, MusicState& m, std::string& command_name);
void TwoCommand(Job& job, MusicState& m, std::string& command_name);
void SignCommand(Job& job, MusicState& m, std::string& command_name);

}  // namespace korvelt
