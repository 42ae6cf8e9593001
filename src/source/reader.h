// The character reader that every translator reads the source through. It
// is the only code that moves the window, the cursor and the line count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/always_inline.h"
#include "platform/buffered_io.h"
#include "platform/host.h"
#include "source/source_window.h"

namespace korvelt {

/// Thrown where the translation cannot go on: the user's abort at a
/// question (3) or a source line that is too long (4). The driver catches
/// it, shows the report (if any) and completes the job with that reason.
struct JobAborted {
  std::uint8_t Reason = 0;
  std::string Report;  // the message for the screen and the log; empty when shown already
  std::uint32_t Line = 0;  // the source line the report is about
};

struct Reader {
  explicit Reader(Console& screen) : Screen(screen) {}

  Console& Screen;             // gets a "*" for every line read
  LineReader File;             // the source
  SourceWindow Line;           // previous, current and look-ahead line
  bool EndOfSource = false;    // the last source character has been delivered
  bool NewLineBegun = false;   // the last NextChar moved on to a new line
  // The last cell NextChar may deliver without asking for the end of the
  // source: the current line's end, or the cell before it on the last line.
  int PlainEnd = 0;
};

/// Takes up the source file just opened: an empty one has ended already.
inline void BeginReading(Reader& in) { in.EndOfSource = in.File.AtEnd(); }

/// NextChar for the last character of the source and beyond the current
/// line: moves the window on a line when the current one is used up.
char NextCharAtLineEnd(Reader& in);

/// Delivers and consumes the next source character. Sets NewLineBegun
/// (this character begins a new line) and EndOfSource (it was the last).
KORVELT_ALWAYS_INLINE char NextChar(Reader& in) {
  SourceWindow& w = in.Line;
  const int cursor = w.Cursor;
  if (cursor > in.PlainEnd) return NextCharAtLineEnd(in);
  in.NewLineBegun = false;
  w.Cursor = cursor + 1;
  return w.Text[static_cast<std::size_t>(cursor)];
}

/// The characters NextChar would deliver next without moving the window or
/// asking for the end of the source: the rest of the current line, but for
/// the source's very last character. Reading them consumes nothing.
inline std::string_view PlainCells(const Reader& in) {
  const int cursor = in.Line.Cursor;
  if (cursor > in.PlainEnd) return {};
  return {in.Line.Text.data() + cursor, static_cast<std::size_t>(in.PlainEnd - cursor + 1)};
}

/// Consumes the first `count` characters of PlainCells, as that many
/// NextChar would.
inline void ConsumePlainCells(Reader& in, std::size_t count) {
  if (count == 0) return;
  in.Line.Cursor += static_cast<int>(count);
  in.NewLineBegun = false;
}

/// The character NextChar would deliver, except that a "%" inside the
/// current line is looked past to the first character of the next line.
char PeekChar(const Reader& in);

/// Consumes the characters that follow on the current line up to, not
/// including, the first `stop_a` or `stop_b`, and returns them; as if each
/// had been taken with NextChar.
std::string_view NextRun(Reader& in, char stop_a, char stop_b);

/// Skips the rest of the current line; the next NextChar begins the next line.
void SkipRestOfLine(Reader& in);

/// Consumes and returns the character PeekChar showed: a comment that
/// PeekChar looked past is skipped with it.
char TakePeekedChar(Reader& in);

/// Passes over the next `count` cells of the window unread, as the digit
/// answer to an error asks.
void SkipCells(Reader& in, int count);

/// In text, where the current line has been used up: copies the lines that
/// follow to `out` as NextChar would deliver them to the text copier, as
/// long as they hold nothing but text (no "!", no character 255) and the
/// window can follow them. Leaves the reader at the end of the last line
/// copied, as if it had been read character by character.
void CopyPlainTextLines(Reader& in, TextWriter& out);

/// True when the character just delivered ends a name: it is the last of
/// a line (or of the window), or the next one is a "%" that opens a comment.
bool AtNameEnd(const Reader& in);

}  // namespace korvelt
