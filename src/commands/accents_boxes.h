// Commands that wrap notes in an environment or mark them: variable
// accents, crescendo, boxes, null notes, chords, two voices and signs.
#pragma once

#include "commands/command_reader.h"
#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void VariableAccentCommand(Translator& t, const CommandRow& row);
void CrescCommand(Translator& t, const CommandRow& row);
void LiftBoxCommand(Translator& t, const CommandRow& row);
void NullBoxCommand(Translator& t, const CommandRow& row);
void NullNoteCommand(Translator& t, const CommandRow& row);
void ScoreNullCommand(Translator& t, const CommandRow& row);
void ChordCommand(Translator& t, const CommandRow& row);
void TwoCommand(Translator& t, const CommandRow& row);
void SignCommand(Translator& t, const CommandRow& row);

}  // namespace korvelt
