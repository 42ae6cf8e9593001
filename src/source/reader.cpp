#include "source/reader.h"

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
    throw JobAborted{4, "!Zeile Nr. " + std::to_string(line_in_file) + " ist zu lang, darum wird hier abgebrochen."};
  }
  if (length == 0 && !in.File.AtEnd()) {
    cells[0] = kEmptyLineMark;
    length = 1;
  }
  w.NextLength = static_cast<int>(length);
  in.Screen.Write("*");
  ++w.LineNumber;
}

}  // namespace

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

}  // namespace korvelt
