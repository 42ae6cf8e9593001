// The character reader that every translator reads the source through.
#pragma once

#include "driver/job.h"

namespace korvelt {

/// Delivers and consumes the next source character. Sets NewLineBegun
/// (this character begins a new line) and EndOfSource (it was the last).
char NextChar(Job& job);

/// The character NextChar would deliver, except that a "%" inside the
/// current line is looked past to the first character of the next line.
char PeekChar(const Job& job);

/// Consumes and returns the character PeekChar showed: a comment that
/// PeekChar looked past is skipped with it.
char TakePeekedChar(Job& job);

}  // namespace korvelt
