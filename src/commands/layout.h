// Layout commands: note width, spacing pattern, meter, note size, breaks,
// caesura and the stroke through the staff.
#pragma once

#include "commands/command_reader.h"
#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void WidthCommand(Translator& t, const CommandRow& row);
void SpacingPatternCommand(Translator& t, const CommandRow& row);
void OldSkipsCommand(Translator& t, const CommandRow& row);
void MeterCommand(Translator& t, const CommandRow& row);
void NoteSizeCommand(Translator& t, const CommandRow& row);
void BreakCommand(Translator& t, const CommandRow& row);
void CaesuraCommand(Translator& t, const CommandRow& row);
void StrokeCommand(Translator& t, const CommandRow& row);

}  // namespace korvelt
