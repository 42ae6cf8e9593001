// Everything a music environment writes into the translation goes through
// here: the 76-column rule, braced numbers and text arguments, list elements.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "music/translator.h"
#include "music/music_state.h"
#include "platform/always_inline.h"

namespace korvelt {

inline constexpr int kOutputColumns = 76;
inline constexpr std::size_t kMaxTextArgument = 79;

/// EmitText for a text that does not fit on the current line.
void EmitTextOnNewLine(Translator& t, std::string_view text);

/// Writes a text; a text that would carry the line past column 76 starts a
/// new line, and the line it leaves ends with "%".
KORVELT_ALWAYS_INLINE void EmitText(Translator& t, std::string_view text) {
  MusicState& m = t.Music;
  const std::size_t length = text.size() < 255 ? text.size() : 255;
  if (m.OutputColumn + length > static_cast<std::size_t>(kOutputColumns)) {
    EmitTextOnNewLine(t, text);
    return;
  }
  m.OutputColumn = static_cast<std::uint8_t>(m.OutputColumn + length);
  t.Out.Write(text);
}

/// The written forms of the numbers -128..255: "{-128}" ... "9" ... "{255}".
struct NumberText {
  std::array<char, 7> Text{};
  std::uint8_t Length = 0;
};

inline constexpr int kLowestTableNumber = -128;
inline constexpr int kHighestTableNumber = 255;

constexpr NumberText FormatNumber(int n) {
  NumberText result;
  std::array<char, 3> digits{};
  int count = 0;
  int magnitude = n < 0 ? -n : n;
  do {
    digits[static_cast<std::size_t>(count++)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const bool braced = n < 0 || n > 9;
  std::size_t at = 0;
  if (braced) result.Text[at++] = '{';
  if (n < 0) result.Text[at++] = '-';
  while (count > 0) result.Text[at++] = digits[static_cast<std::size_t>(--count)];
  if (braced) result.Text[at++] = '}';
  result.Length = static_cast<std::uint8_t>(at);
  return result;
}

inline constexpr auto kNumberTexts = [] {
  std::array<NumberText, kHighestTableNumber - kLowestTableNumber + 1> texts{};
  for (int n = kLowestTableNumber; n <= kHighestTableNumber; ++n) {
    texts[static_cast<std::size_t>(n - kLowestTableNumber)] = FormatNumber(n);
  }
  return texts;
}();

/// EmitNumber for the numbers the table does not hold.
void EmitNumberOutsideTable(Translator& t, int number);

/// Writes a number, in braces unless it is 0..9.
KORVELT_ALWAYS_INLINE void EmitNumber(Translator& t, int number) {
  if (number < kLowestTableNumber || number > kHighestTableNumber) return EmitNumberOutsideTable(t, number);
  const NumberText& text = kNumberTexts[static_cast<std::size_t>(number - kLowestTableNumber)];
  EmitText(t, std::string_view(text.Text.data(), text.Length));
}

/// Writes a short macro name followed by one letter, as one text: "\\" and v give "\\v".
KORVELT_ALWAYS_INLINE void EmitMacro(Translator& t, std::string_view name, char letter) {
  char text[TextWriter::kShortText];
  const std::size_t length = name.size() < sizeof text ? name.size() : sizeof text - 1;
  CopyShort(text, name.data(), length);
  text[length] = letter;
  EmitText(t, std::string_view(text, length + 1));
}

/// Reads source characters raw up to the terminator and writes them in braces.
void EmitTextArgument(Translator& t, char terminator);

/// Writes "\\\\{" and marks the list element open.
void OpenListElement(Translator& t);

/// Inside a list, opens the current list element once.
inline void StartListElement(Translator& t) {
  MusicState& m = t.Music;
  if (m.InList && !m.InChord && !m.ListElementOpen) OpenListElement(t);
}

/// Writes "\\noaccent" and marks the variable accent suspended.
void SuspendAccent(Translator& t);

/// Switches an open variable accent off, once, before invisible notes.
inline void EmitNoAccentOnce(Translator& t) {
  MusicState& m = t.Music;
  if (!m.AccentSuspended && StackHolds(m, EnvAccent)) SuspendAccent(t);
}

/// Copies TeX text verbatim up to the next double quote.
void CopyQuotedTeX(Translator& t);

/// Writes the spacing style and the \varscore macro for the note value.
void EmitVarScore(Translator& t);

}  // namespace korvelt
