// Layout commands: note width, spacing pattern, meter, note size, breaks,
// caesura and the stroke through the staff.
#pragma once

#include <string>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

void WidthCommand(Job& job, MusicState& m, std::string& command_name);
void SpacingPatternCommand(Job& job, MusicState& m, std::string& command_name);
void MeterCommand(Job& job, MusicState& m, std::string& command_name);
void NoteSizeCommand(Job& job, MusicState& m, std::string& command_name);
void BreakCommand(Job& job, MusicState& m, std::string& command_name);
void CaesuraCommand(Job& job, MusicState& m, std::string& command_name);
void StrokeCommand(Job& job, MusicState& m, std::string& command_name);

}  // namespace korvelt
