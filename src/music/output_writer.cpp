// The writer's longer pieces: text on a new line, text arguments, quoted
// TeX copied from the source, list elements and the suspended accent.
#include "music/output_writer.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp437.h"
#include "platform/host.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

// "%\n" ends the current line without adding TeX space. The column then counts only the new text,
// capped at 255 to fit the uint8_t.
void EmitTextOnNewLine(Translator& t, std::string_view text) {
  MusicState& m = t.Music;
  t.Out.Write("%\n");
  m.OutputColumn = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
  t.Out.Write(text);
}

void EmitNumberOutsideTable(Translator& t, int number) {
  EmitText(t, "{" + std::to_string(number) + "}");
}

// Characters are read up to the terminator, which is consumed and not written. Past
// kMaxTextArgument characters the reading goes on, but the excess is dropped and the whole
// argument becomes "{T}".
void EmitTextArgument(Translator& t, char terminator) {
  std::string text;
  bool overflow = false;
  auto append = [&](char c) {
    if (text.size() >= kMaxTextArgument) {
      overflow = true;
    } else {
      text += c;
    }
  };
  char c = NextChar(t.In);
  while (c != terminator) {
    if (c == '<') {
      ReportWarning(t.Report,
                    "!Hier ist vermutlich ein Korvelt-Befehl, wird aber nicht übersetzt!  Bedenke:         "
                    "der Akzent-Befehl wird unverändert kopiert bis zum *ersten* '>'!"_cp);
    }
    // A line break in the source becomes one space before the first character of the new line.
    if (t.In.NewLineBegun) append(' ');
    if (c == kEmptyLineMark) {
      ReportWarning(t.Report, "!Diese Leerzeile wird ignoriert. (Steht in Text, der en bloc übertragen wird.)"_cp);
    } else {
      append(c);
    }
    // At the end of the source the last character has already been appended, and the argument is
    // written without a terminator.
    if (t.In.EndOfSource) break;
    c = NextChar(t.In);
  }
  if (overflow) {
    ReportError(t.Report, "!Zu langer Textparameter! (Durch 'T' ersetzt.) ('" + std::string(1, terminator) +
                         "' vergessen ?" "?)");
    EmitText(t, "{T}");
  } else {
    EmitText(t, "{" + text + "}");
  }
}

void OpenListElement(Translator& t) {
  MusicState& m = t.Music;
  EmitText(t, "\\\\{");
  // EmitListPitches writes the "}" that this flag owes when no note has closed the element.
  m.ListElementOpen = true;
}

void SuspendAccent(Translator& t) {
  MusicState& m = t.Music;
  EmitText(t, "\\noaccent");
  // The flag makes the accent environment's ">" write no second "\noaccent".
  m.Next.AccentSuspended = true;
}

void CopyQuotedTeX(Translator& t) {
  MusicState& m = t.Music;
  if (t.In.EndOfSource) return;
  TextWriter& out = t.Out;
  auto copy = [&](char ch) {
    if (t.In.NewLineBegun) out.NewLine();
    if (ch != kEmptyLineMark) out.Put(ch);
  };
  char c = NextChar(t.In);
  // A quote right away (an empty quotation) writes nothing and starts no list element.
  if (c == '"') return;
  StartListElement(t);
  out.Write("%\n");
  do {
    copy(c);
    c = NextChar(t.In);
  } while (c != '"' && !t.In.EndOfSource);
  // At the end of the source without a closing quote, the last character read is copied too.
  if (t.In.EndOfSource && c != '"') copy(c);
  out.Write("%\n");
  // The copy ends with a fresh line, so the column starts again from 0.
  m.OutputColumn = 0;
}

void EmitVarScore(Translator& t) {
  MusicState& m = t.Music;
  // The spacing-pattern macro is written first, then "\varscore" with a skip name chosen by the
  // current note value. Any code other than the eight note values is an internal stop.
  EmitText(t, m.SpacingStyle);
  const char* word = "";
  switch (m.NoteDuration) {
    case 'g': word = "NOTE"; break;
    case 'h': word = "Note"; break;
    case 'v': word = "note"; break;
    case 'a': word = "notE"; break;
    case 's': word = "noTE"; break;
    case 'z': word = "nOTE"; break;
    case 'd': word = "nOte"; break;
    case 'o': word = "nOtE"; break;
    default: InternalStop();
  }
  EmitText(t, std::string("\\varscore{\\") + word + "skip}");
}

}  // namespace korvelt
