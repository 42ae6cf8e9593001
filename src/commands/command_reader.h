// Backslash commands: reading their names, the command table, and the
// small argument readers the handlers share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

inline constexpr std::size_t kMaxCommandName = 40;

/// A command handler. The name being executed is passed so that handlers
/// sharing a row can tell their names apart; some change it for later use.
using CommandHandler = void (*)(Translator& t, std::string& command_name);

struct CommandRow {
  std::string_view Name;
  CommandHandler Handler;
};

/// Every command of the notation.
std::span<const CommandRow> CommandTable();

/// The row of a command name (with its backslash, case counts); null for none.
const CommandRow* FindCommand(std::string_view name);

/// Executes a command; an empty name is read from the source after its backslash.
void ExecuteCommand(Translator& t, std::string_view name);

/// Reads a command name whose backslash has been consumed; returns it with the backslash.
std::string ReadCommandName(Translator& t);

/// Reads "0", or a sign and one digit: -9..9.
int ReadSignedDigit(Translator& t);

/// Reads an unsigned number 0..255 and the character that ends it; `closing`
/// when the number is the last of an argument, which must end with ">".
int ReadUnsignedNumber(Translator& t, bool closing);

/// Reports a note number beyond the group; returns the substitute 1.
std::uint8_t ReportNoteBeyondGroup(Translator& t);

}  // namespace korvelt
