// Clef, key and transposition commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "commands/command_reader.h"
#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void ClefCommand(Translator& t, const CommandRow& row);
void OutputKeyCommand(Translator& t, const CommandRow& row);
void ShiftFromCommand(Translator& t, const CommandRow& row);
void NoShiftCommand(Translator& t, const CommandRow& row);

/// The key of a key command as a count of sharps (positive) or flats, taken
/// from its row; any other name is reported and gives 0.
int KeyFromCommand(Translator& t, std::string_view command_name);

/// The diatonic step of a key's tonic above C, 0..6.
int TonicStep(int key);

}  // namespace korvelt
