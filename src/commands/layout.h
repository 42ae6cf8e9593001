// Layout commands: note width, spacing pattern, meter, note size, breaks,
// caesura and the stroke through the staff.
#pragma once

#include <string>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void WidthCommand(Translator& t, std::string& command_name);
void SpacingPatternCommand(Translator& t, std::string& command_name);
void MeterCommand(Translator& t, std::string& command_name);
void NoteSizeCommand(Translator& t, std::string& command_name);
void BreakCommand(Translator& t, std::string& command_name);
void CaesuraCommand(Translator& t, std::string& command_name);
void StrokeCommand(Translator& t, std::string& command_name);

}  // namespace korvelt
