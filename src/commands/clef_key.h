// Clef, key and transposition commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

void ClefCommand(Translator& t, std::string& command_name);
void OutputKeyCommand(Translator& t, std::string& command_name);
void ShiftFromCommand(Translator& t, std::string& command_name);
void NoShiftCommand(Translator& t, std::string& command_name);

/// The key of a key command as a count of sharps (positive) or flats; any
/// other name is reported and gives 0.
int KeyFromCommand(Translator& t, std::string_view command_name);

/// The diatonic step of a key's tonic above C, 0..6.
int TonicStep(int key);

}  // namespace korvelt
