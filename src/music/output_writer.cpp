#include "music/output_writer.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp437.h"
#include "platform/host.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void EmitTextOnNewLine(Job& job, MusicState& m, std::string_view text) {
  job.OutputFile.Write("%\n");
  m.OutputColumn = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
  job.OutputFile.Write(text);
}

void EmitNumberOutsideTable(Job& job, MusicState& m, int number) {
  EmitText(job, m, "{" + std::to_string(number) + "}");
}

void EmitTextArgument(Job& job, MusicState& m, char terminator) {
  std::string text;
  bool overflow = false;
  auto append = [&](char c) {
    if (text.size() >= kMaxTextArgument) {
      overflow = true;
    } else {
      text += c;
    }
  };
  char c = NextChar(job);
  while (c != terminator) {
    if (c == '<') {
      ReportWarning(job,
                    "!Hier ist vermutlich ein Korvelt-Befehl, wird aber nicht übersetzt!  Bedenke:         "
                    "der Akzent-Befehl wird unverändert kopiert bis zum *ersten* '>'!"_cp);
    }
    if (job.NewLineBegun) append(' ');
    if (c == kEmptyLineMark) {
      ReportWarning(job, "!Diese Leerzeile wird ignoriert. (Steht in Text, der en bloc übertragen wird.)"_cp);
    } else {
      append(c);
    }
    if (job.EndOfSource) break;
    c = NextChar(job);
  }
  if (overflow) {
    ReportError(job, "!Zu langer Textparameter! (Durch 'T' ersetzt.) ('" + std::string(1, terminator) +
                         "' vergessen ?" "?)");
    EmitText(job, m, "{T}");
  } else {
    EmitText(job, m, "{" + text + "}");
  }
}

void OpenListElement(Job& job, MusicState& m) {
  EmitText(job, m, "\\\\{");
  m.ListElementOpen = true;
}

void SuspendAccent(Job& job, MusicState& m) {
  EmitText(job, m, "\\noaccent");
  m.AccentSuspended = true;
}

void CopyQuotedTeX(Job& job, MusicState& m) {
  if (job.EndOfSource) return;
  TextWriter& out = job.OutputFile;
  auto copy = [&](char ch) {
    if (job.NewLineBegun) out.NewLine();
    if (ch != kEmptyLineMark) out.Put(ch);
  };
  char c = m.CurrentChar = NextChar(job);
  if (c == '"') return;
  StartListElement(job, m);
  out.Write("%\n");
  do {
    copy(c);
    c = m.CurrentChar = NextChar(job);
  } while (c != '"' && !job.EndOfSource);
  if (job.EndOfSource && c != '"') copy(c);
  out.Write("%\n");
  m.OutputColumn = 0;
}

void EmitVarScore(Job& job, MusicState& m) {
  EmitText(job, m, m.SpacingStyle);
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
  EmitText(job, m, std::string("\\varscore{\\") + word + "skip}");
}

}  // namespace korvelt
