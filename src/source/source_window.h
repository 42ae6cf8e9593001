// The reader's window on the source: previous, current and look-ahead line.
#pragma once

#include <array>
#include <cstdint>

namespace korvelt {

/// Longest source line; the window holds three of them.
inline constexpr int kMaxLineLength = 82;
inline constexpr int kWindowCells = 3 * kMaxLineLength;

/// Stands in the window for an empty line that is not the last one.
inline constexpr char kEmptyLineMark = '\xFF';

struct SourceWindow {
  /// Cells 1..246; cell 0 is unused so that positions read as they count.
  std::array<char, kWindowCells + 1> Text = [] {
    std::array<char, kWindowCells + 1> blank{};
    blank.fill(' ');
    return blank;
  }();
  int Cursor = 1;            // position of the next character NextChar delivers
  int PrevLength = 0;        // previous line, at 1..PrevLength
  int CurLength = 0;         // current line, after the previous one
  int NextLength = 0;        // look-ahead line, after the current one
  std::uint32_t LineNumber = 0;  // 1-based number of the current line; 0 before the first read

  /// The cell at a position; a blank outside 1..246.
  char At(int position) const {
    return position >= 1 && position <= kWindowCells ? Text[static_cast<std::size_t>(position)] : ' ';
  }
  int CurrentEnd() const { return PrevLength + CurLength; }
  int LookAheadEnd() const { return PrevLength + CurLength + NextLength; }
};

}  // namespace korvelt
