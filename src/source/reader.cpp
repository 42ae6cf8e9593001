// The reader's window moves a line at a time; whole text lines can be
// copied past it in one step where nothing in them needs a character look.
#include "source/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace korvelt {
namespace {

/// Reads line `line_in_file` of the source into the look-ahead part of the window.
void FetchLine(Reader& in, std::uint32_t line_in_file) {
  SourceWindow& w = in.Line;
  const int start = w.PrevLength + w.CurLength + 1;
  // The look-ahead part always has room for a full line: the two lines
  // before it hold at most 164 cells.
  char* cells = &w.Text[static_cast<std::size_t>(start)];
  std::size_t length = 0;
  if (!in.File.AtEnd()) {
    length = in.File.ReadLine(cells, kMaxLineLength);
  }
  if (length > static_cast<std::size_t>(kMaxLineLength)) {
    throw JobAborted{4, "!Zeile Nr. " + std::to_string(line_in_file) + " ist zu lang, darum wird hier abgebrochen.",
                     line_in_file};
  }
  if (length == 0 && !in.File.AtEnd()) {
    cells[0] = kEmptyLineMark;
    length = 1;
  }
  w.NextLength = static_cast<int>(length);
  in.Screen.Write("*");
  ++w.LineNumber;
}

/// The window's last cell NextChar may deliver with no further question.
void UpdatePlainEnd(Reader& in) {
  const SourceWindow& w = in.Line;
  in.PlainEnd = w.NextLength == 0 ? w.CurrentEnd() - 1 : w.CurrentEnd();
}

char NextCharOnNewLine(Reader& in) {
  SourceWindow& w = in.Line;
  if (w.LineNumber == 0) {
    FetchLine(in, 1);
    --w.LineNumber;  // line 1 is counted again by the move below
  }
  char* text = w.Text.data();
  // Current and look-ahead line move to the front; the cells they leave are blanked.
  std::memmove(text + 1, text + w.PrevLength + 1,
               static_cast<std::size_t>(w.CurLength) + static_cast<std::size_t>(w.NextLength));
  std::memset(text + 1 + w.CurLength + w.NextLength, ' ', static_cast<std::size_t>(w.PrevLength));
  in.NewLineBegun = true;
  w.Cursor -= w.PrevLength;
  w.PrevLength = w.CurLength;
  w.CurLength = w.NextLength;
  w.NextLength = 0;
  FetchLine(in, w.LineNumber + 2);  // the reader runs one line ahead
  const char c = w.At(w.Cursor);
  ++w.Cursor;
  in.EndOfSource = w.Cursor > w.LookAheadEnd() && in.File.AtEnd();
  UpdatePlainEnd(in);
  return c;
}

}  // namespace

char NextCharAtLineEnd(Reader& in) {
  SourceWindow& w = in.Line;
  const int cursor = w.Cursor;
  if (cursor > w.CurrentEnd()) return NextCharOnNewLine(in);
  in.NewLineBegun = false;
  const char c = w.At(cursor);
  w.Cursor = cursor + 1;
  // Only the last character of the window, with no line after it, can be
  // the last of the source.
  in.EndOfSource = cursor == w.LookAheadEnd() && in.File.AtEnd();
  return c;
}

char PeekChar(const Reader& in) {
  const SourceWindow& w = in.Line;
  int p = w.Cursor;
  if (w.At(p) == '%' && p <= w.CurrentEnd()) p = w.CurrentEnd() + 1;
  return w.At(p);
}

std::string_view NextRun(Reader& in, char stop_a, char stop_b) {
  SourceWindow& w = in.Line;
  const int start = w.Cursor;
  if (start < 1 || start > w.CurrentEnd()) return {};
  const char* first = w.Text.data() + start;
  const int length = w.CurrentEnd() - start + 1;
  std::size_t size = static_cast<std::size_t>(length);
  if (const void* a = std::memchr(first, stop_a, size)) size = static_cast<std::size_t>(static_cast<const char*>(a) - first);
  if (const void* b = std::memchr(first, stop_b, size)) size = static_cast<std::size_t>(static_cast<const char*>(b) - first);
  if (size == 0) return {};
  const int end = start + static_cast<int>(size);
  w.Cursor = end;
  in.NewLineBegun = false;
  in.EndOfSource = w.Cursor > w.LookAheadEnd() && in.File.AtEnd();
  return {w.Text.data() + start, static_cast<std::size_t>(end - start)};
}

void SkipRestOfLine(Reader& in) {
  in.Line.Cursor = in.Line.CurrentEnd();
  NextChar(in);  // the line's last character, discarded
}

char TakePeekedChar(Reader& in) {
  const SourceWindow& w = in.Line;
  if (w.At(w.Cursor) == '%' && w.Cursor <= w.CurrentEnd()) SkipRestOfLine(in);
  return NextChar(in);
}

void SkipCells(Reader& in, int count) { in.Line.Cursor += count; }

bool AtNameEnd(const Reader& in) {
  const SourceWindow& w = in.Line;
  const int delivered = w.Cursor - 1;
  return w.At(w.Cursor) == '%' || delivered == w.PrevLength || delivered == w.CurrentEnd() ||
         delivered == w.LookAheadEnd();
}

void CopyPlainTextLines(Reader& in, TextWriter& out) {
  SourceWindow& w = in.Line;
  // Only from the end of a line with a line after it.
  if (w.LineNumber == 0 || w.Cursor != w.CurrentEnd() + 1 || w.NextLength == 0) return;
  constexpr std::string_view kEmptyLine("\xFF", 1);  // an empty line's cells
  auto line = [&](int from, int length) {
    return std::string_view(w.Text.data() + from, static_cast<std::size_t>(length));
  };
  const std::string_view buffered = in.File.Buffered();
  // Where the plain text of the buffer ends; the search for the rarer
  // character 255 stops at the first "!", so that it costs what is copied.
  const std::size_t bang = std::min(buffered.find('!'), buffered.size());
  const std::size_t plain_end = std::min(buffered.substr(0, bang).find(kEmptyLineMark), bang);

  // The lines in the window's order: previous, current, look-ahead, then
  // those taken from the buffer. Every line taken moves the window on by
  // one, and the line it leaves as current has been copied.
  std::array<std::string_view, 3> window{line(1, w.PrevLength), line(w.PrevLength + 1, w.CurLength),
                                         line(w.CurrentEnd() + 1, w.NextLength)};
  if (window[2].find('!') != std::string_view::npos ||
      (window[2] != kEmptyLine && window[2].find(kEmptyLineMark) != std::string_view::npos)) {
    return;
  }
  // Past the window's lines the cells are blank, but for the CR that a
  // fetch leaves behind a line that ended in CR LF (it copies the CR and
  // then shortens the line) until a later move covers it: an excerpt that
  // reaches past the window shows it. The CRs are followed as the moves
  // would leave them: those left by the moves here, and how far the moves
  // cover the cells that were there before.
  std::array<std::uint8_t, kWindowCells> left_crs;  // where the moves here left one, the farthest first
  std::size_t left_cr_count = 0;
  const int first_end = w.LookAheadEnd();
  int covered = first_end;  // the cells that were there before are covered up to here
  // Only sources with CR LF line ends have any to follow.
  bool follow_crs =
      std::memchr(w.Text.data() + first_end + 1, '\r', static_cast<std::size_t>(kWindowCells - first_end)) != nullptr;
  const auto window_end = [&] { return static_cast<int>(window[0].size() + window[1].size() + window[2].size()); };
  std::size_t taken = 0;
  std::size_t at = 0;
  for (bool last_plain = true; last_plain;) {
    const void* newline = std::memchr(buffered.data() + at, '\n', buffered.size() - at);
    // A line must end in the buffer and have text after it: the end of the
    // source, and an empty last line, are the character reader's to handle.
    if (newline == nullptr) break;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(newline) - buffered.data());
    if (end + 1 >= buffered.size()) break;
    std::size_t length = end - at;
    const bool cr_lf = length > 0 && buffered[end - 1] == '\r';
    if (cr_lf) --length;
    if (length > static_cast<std::size_t>(kMaxLineLength)) break;
    // The look-ahead line so far becomes current: the copier writes it.
    out.NewLine();
    if (window[2] != kEmptyLine) out.WriteRun(window[2]);
    follow_crs = follow_crs || cr_lf;
    const int old_end = follow_crs ? window_end() : 0;
    window = {window[1], window[2], length == 0 ? kEmptyLine : buffered.substr(at, length)};
    if (follow_crs) {
      // A move rewrites the cells up to the old window's end and the new one's.
      const int new_end = window_end();
      const int move_covers = std::max(old_end, new_end);
      covered = std::max(covered, move_covers);
      while (left_cr_count > 0 && left_crs[left_cr_count - 1] <= move_covers) --left_cr_count;
      // Lines of equal length leave their CR in the same cell again and
      // again: kept once, the list stays strictly falling and fits the window.
      const auto left_cr = static_cast<std::uint8_t>(new_end + 1);
      if (cr_lf && length > 0 && length < static_cast<std::size_t>(kMaxLineLength) &&
          (left_cr_count == 0 || left_crs[left_cr_count - 1] != left_cr)) {
        left_crs[left_cr_count++] = left_cr;
      }
    }
    last_plain = end < plain_end;
    at = end + 1;
    ++taken;
  }
  if (taken == 0) return;

  std::array<char, kWindowCells + 1> cells;
  cells.fill(' ');
  if (follow_crs) {
    for (int p = covered + 1; p <= kWindowCells; ++p) {
      if (w.At(p) == '\r') cells[static_cast<std::size_t>(p)] = '\r';
    }
    for (std::size_t i = 0; i < left_cr_count; ++i) cells[left_crs[i]] = '\r';
  }
  std::size_t fill = 1;
  for (const std::string_view& text : window) {
    std::memcpy(cells.data() + fill, text.data(), text.size());
    fill += text.size();
  }
  w.Text = cells;
  w.PrevLength = static_cast<int>(window[0].size());
  w.CurLength = static_cast<int>(window[1].size());
  w.NextLength = static_cast<int>(window[2].size());
  w.Cursor = w.CurrentEnd() + 1;
  w.LineNumber += static_cast<std::uint32_t>(taken);
  in.File.Skip(at);
  // As after the character reader's last step on the current line: only a
  // line of one cell leaves "a new line began" standing.
  in.NewLineBegun = w.CurLength == 1;
  in.EndOfSource = false;
  UpdatePlainEnd(in);
  static constexpr std::string_view kStars = "****************************************************************";
  for (std::size_t left = taken; left > 0;) {
    const std::size_t now = std::min(left, kStars.size());
    in.Screen.Write(kStars.substr(0, now));
    left -= now;
  }
}

}  // namespace korvelt
