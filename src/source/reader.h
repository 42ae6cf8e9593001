// The character reader that every translator reads the source through.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/job.h"
#include "platform/always_inline.h"

namespace korvelt {

/// Thrown where the translation cannot go on: the user's abort at a
/// question (3) or a source line that is too long (4). The driver catches
/// it and completes the job with that reason.
struct JobAborted {
  std::uint8_t Reason = 0;
};

/// NextChar when the current line is used up (or nothing was read yet):
/// moves the window on a line.
char NextCharOnNewLine(Job& job);

/// Delivers and consumes the next source character. Sets NewLineBegun
/// (this character begins a new line) and EndOfSource (it was the last).
KORVELT_ALWAYS_INLINE char NextChar(Job& job) {
  SourceWindow& w = job.SourceLine;
  const int cursor = w.Cursor;
  if (cursor > w.CurrentEnd()) return NextCharOnNewLine(job);
  job.NewLineBegun = false;
  const char c = w.At(cursor);
  w.Cursor = cursor + 1;
  // Only the last character of the window, with no line after it, can be
  // the last of the source.
  job.EndOfSource = cursor == w.LookAheadEnd() && job.SourceFile.AtEnd();
  return c;
}

/// The character NextChar would deliver, except that a "%" inside the
/// current line is looked past to the first character of the next line.
char PeekChar(const Job& job);

/// Consumes the characters that follow on the current line up to, not
/// including, the first `stop_a` or `stop_b`, and returns them; as if each
/// had been taken with NextChar.
std::string_view NextRun(Job& job, char stop_a, char stop_b);

/// Skips the rest of the current line; the next NextChar begins the next line.
void SkipRestOfLine(Job& job);

/// Consumes and returns the character PeekChar showed: a comment that
/// PeekChar looked past is skipped with it.
char TakePeekedChar(Job& job);

}  // namespace korvelt
