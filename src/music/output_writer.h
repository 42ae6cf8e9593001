// Everything a music environment writes into the translation goes through
// here: the 76-column rule, braced numbers and text arguments, list elements.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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
  std::array<char, 8> Text{};  // one cell to spare: it is copied as a whole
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

/// A note head as one text, "\\v{-12}": macro and pitch, in 8 cells.
struct NoteHeadText {
  std::array<char, 8> Text{};
  std::uint8_t Length = 0;
};

/// Every note head: by the note value (0 whole ... 7 128th, as DurationIndex
/// gives it) and the pitch -128..127.
inline constexpr auto kNoteHeads = [] {
  constexpr std::string_view kLetters = "ghvaszdo";
  std::array<std::array<NoteHeadText, 256>, 8> heads{};
  for (std::size_t value = 0; value < kLetters.size(); ++value) {
    for (std::size_t index = 0; index < heads[value].size(); ++index) {
      NoteHeadText& head = heads[value][index];
      const NumberText number = FormatNumber(static_cast<int>(index) - 128);
      head.Text[0] = '\\';
      head.Text[1] = kLetters[value];
      for (std::size_t i = 0; i < number.Length; ++i) head.Text[2 + i] = number.Text[i];
      head.Length = static_cast<std::uint8_t>(2 + number.Length);
    }
  }
  return heads;
}();

/// Texts that are written one after another, each of which may begin a new
/// line. Collected first, they are written with one column check when the
/// whole group fits on the line, and one by one, as EmitText would, when
/// it does not.
class PieceGroup {
 public:
  /// Adds a text of at most TextWriter::kShortText characters.
  KORVELT_ALWAYS_INLINE void Add(std::string_view piece) {
    CopyShort(text_.data() + length_, piece.data(), piece.size());
    length_ += piece.size();
    ends_[count_++] = static_cast<std::uint16_t>(length_);
  }
  /// Adds a number as EmitNumber writes it: -128..255.
  KORVELT_ALWAYS_INLINE void AddNumber(int number) {
    const NumberText& text = kNumberTexts[static_cast<std::size_t>(number - kLowestTableNumber)];
    std::memcpy(text_.data() + length_, text.Text.data(), text.Text.size());
    length_ += text.Length;
    ends_[count_++] = static_cast<std::uint16_t>(length_);
  }
  /// Adds a note head as its two pieces, macro and pitch.
  KORVELT_ALWAYS_INLINE void AddNoteHead(const NoteHeadText& head) {
    std::memcpy(text_.data() + length_, head.Text.data(), head.Text.size());
    ends_[count_++] = static_cast<std::uint16_t>(length_ + 2);
    length_ += head.Length;
    ends_[count_++] = static_cast<std::uint16_t>(length_);
  }
  /// Adds a backslash and one letter: "\\v".
  KORVELT_ALWAYS_INLINE void AddMacro(char letter) {
    const char macro[] = {'\\', letter};
    Add(std::string_view(macro, sizeof macro));
  }
  std::size_t Length() const { return length_; }
  /// The text; its buffer can be read TextWriter::kShortText bytes from the
  /// start, however short the text.
  std::string_view Text() const { return {text_.data(), length_}; }
  std::size_t Count() const { return count_; }
  std::string_view Piece(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends_[i - 1];
    return {text_.data() + from, ends_[i] - from};
  }

 private:
  // A note with its dots and a run of 255 fillers: 5 + 5 + 255 * 3 + 5 characters.
  static constexpr std::size_t kCapacity = 800 + TextWriter::kShortText;  // room for a whole head's cells at the end
  static constexpr std::size_t kMaxPieces = 4 + 1 + 255 * 2 + 1;
  std::array<char, kCapacity> text_;
  std::array<std::uint16_t, kMaxPieces> ends_;
  std::size_t length_ = 0;
  std::size_t count_ = 0;
};

/// Writes the pieces of a group under the 76-column rule.
KORVELT_ALWAYS_INLINE void EmitGroup(Translator& t, const PieceGroup& group) {
  MusicState& m = t.Music;
  if (m.OutputColumn + group.Length() <= static_cast<std::size_t>(kOutputColumns)) {
    m.OutputColumn = static_cast<std::uint8_t>(m.OutputColumn + group.Length());
    t.Out.WriteFromRoomyBuffer(group.Text());
    return;
  }
  for (std::size_t i = 0; i < group.Count(); ++i) EmitText(t, group.Piece(i));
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
  if (m.Next.InList && !m.Next.InChord && !m.ListElementOpen) OpenListElement(t);
}

/// Writes "\\noaccent" and marks the variable accent suspended.
void SuspendAccent(Translator& t);

/// Switches an open variable accent off, once, before invisible notes.
inline void EmitNoAccentOnce(Translator& t) {
  MusicState& m = t.Music;
  if (!m.Next.AccentSuspended && StackHolds(m, EnvAccent)) SuspendAccent(t);
}

/// Copies TeX text verbatim up to the next double quote.
void CopyQuotedTeX(Translator& t);

/// Writes the spacing style and the \varscore macro for the note value.
void EmitVarScore(Translator& t);

}  // namespace korvelt
