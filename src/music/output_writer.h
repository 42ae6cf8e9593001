// Everything a music environment writes into the translation goes through
// here: the 76-column rule, braced numbers and text arguments, list elements.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

inline constexpr int kOutputColumns = 76;
inline constexpr std::size_t kMaxTextArgument = 79;

/// EmitText for a text that does not fit on the current line.
void EmitTextOnNewLine(Job& job, MusicState& m, std::string_view text);

/// Writes a text; a text that would carry the line past column 76 starts a
/// new line, and the line it leaves ends with "%".
inline void EmitText(Job& job, MusicState& m, std::string_view text) {
  const std::size_t length = text.size() < 255 ? text.size() : 255;
  if (m.OutputColumn + length > static_cast<std::size_t>(kOutputColumns)) {
    EmitTextOnNewLine(job, m, text);
    return;
  }
  m.OutputColumn = static_cast<std::uint8_t>(m.OutputColumn + length);
  job.OutputFile.Write(text);
}

/// Writes a number, in braces unless it is 0..9.
void EmitNumber(Job& job, MusicState& m, int number);

/// Writes a short macro name followed by one letter, as one text: "\\" and v give "\\v".
void EmitMacro(Job& job, MusicState& m, std::string_view name, char letter);

/// Reads source characters raw up to the terminator and writes them in braces.
void EmitTextArgument(Job& job, MusicState& m, char terminator);

/// Inside a list, opens the current list element once.
void StartListElement(Job& job, MusicState& m);

/// Switches an open variable accent off, once, before invisible notes.
void EmitNoAccentOnce(Job& job, MusicState& m);

/// Copies TeX text verbatim up to the next double quote.
void CopyQuotedTeX(Job& job, MusicState& m);

/// Writes the spacing style and the \varscore macro for the note value.
void EmitVarScore(Job& job, MusicState& m);

}  // namespace korvelt
