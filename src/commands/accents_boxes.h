// Commands that wrap notes in an environment or mark them: variable
// accents, crescendo, boxes, null notes, chords, two voices and signs.
#pragma once

#include <string>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void VariableAccentCommand(Translator& t, std::string& command_name);
void CrescCommand(Translator& t, std::string& command_name);
void LiftBoxCommand(Translator& t, std::string& command_name);
void NullBoxCommand(Translator& t, std::string& command_name);
void NullNoteCommand(Translator& t, std::string& command_name);
void ChordCommand(Translator& t, std::string& command_name);
void TwoCommand(Translator& t, std::string& command_name);
void SignCommand(Translator& t, std::string& command_name);

}  // namespace korvelt
