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

struct CommandRow;

/// A command handler. It gets the row of the command being executed, whose
/// data tells apart the commands that share the handler.
using CommandHandler = void (*)(Translator& t, const CommandRow& row);

/// One command: its name and what its handler needs to know about it, so
/// that no handler has to compare names.
struct CommandRow {
  std::string_view Name;       // with its backslash, as typed; case counts
  CommandHandler Handler;      // reads the command's arguments and translates it
  int Value = 0;               // clef offset; key in sharps (+) or flats (-); EnvKind opened; 1 for a shift right or a lower beam
  std::string_view Text = {};  // what the command writes in place of its name; empty for the name

  /// The macro the command writes: its Text, or else its own name.
  constexpr std::string_view Macro() const { return Text.empty() ? Name : Text; }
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
