#include "source/diagnostics.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "source/reader.h"

namespace korvelt {
namespace {

/// The cells from..to of the window (inclusive); empty when to < from.
std::string_view Cells(const SourceWindow& w, int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, kWindowCells);
  if (to < from) return {};
  return {w.Text.data() + from, static_cast<std::size_t>(to - from + 1)};
}

void ScreenOnly(Job& job, std::string_view text) {
  if (!job.BatchMode) job.Screen.Write(text);
}

constexpr std::size_t kLogExcerptWidth = 88;

}  // namespace

void ShowText(Job& job, std::string_view text) {
  ScreenOnly(job, text);
  job.LogFile.Write(text);
}

void ShowLine(Job& job, std::string_view text) {
  ShowText(job, text);
  ScreenOnly(job, "\n");
  job.LogFile.NewLine();
}

void ReportWarning(Job& job, std::string_view message) {
  const SourceWindow& w = job.SourceLine;
  const std::string line_number = std::to_string(w.LineNumber);
  const std::string_view delivered = Cells(w, w.PrevLength + 1, w.Cursor - 1);
  const std::string_view rest = Cells(w, w.Cursor, w.CurrentEnd());
  const int column = std::clamp(w.Cursor - 1 - w.PrevLength, 0, kWindowCells);

  ScreenOnly(job, "\n");
  ShowLine(job, "");
  ShowLine(job, message);
  ScreenOnly(job, "Fehler gefunden in Zeile: ----- " + line_number + " ----- :\n");
  if (w.Cursor < w.PrevLength + 8) {
    ShowText(job, Cells(w, 1, w.PrevLength));
    ShowLine(job, "");
  }
  ShowText(job, delivered);
  ShowLine(job, "");
  ShowText(job, std::string(static_cast<std::size_t>(column), ' '));
  ShowText(job, rest);
  ShowLine(job, "");
  if (w.Cursor > w.CurrentEnd() - 8) {
    ShowText(job, Cells(w, w.CurrentEnd() + 1, w.LookAheadEnd()));
    ShowLine(job, "");
  }
  std::string excerpt = "l." + line_number + " ";
  excerpt.append(delivered);
  excerpt.resize(std::min(excerpt.size(), kLogExcerptWidth));
  job.LogFile.Write(excerpt);
  job.LogFile.NewLine();
  job.LogFile.Write("?");
  job.LogFile.NewLine();
  ScreenOnly(job, "\n");
  job.Severity = std::max<std::uint8_t>(job.Severity, 1);
}

void ReportError(Job& job, std::string_view message) {
  ReportWarning(job, message);
  if (job.NoQuestions) return;
  job.Screen.Write("'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen übspr..  ?\n"_cp);
  const char answer = ReadAnswer(job.Screen);
  if (answer == '0') {
    job.Screen.Write("                   ===== Abbruch, Bearbeitung eingestellt. =====\n");
    job.LogFile.NewLine();
    job.LogFile.Write(" ==== Hier wurde auf die Frage hin Abbruch durch den Benutzer gefordert. ====");
    job.LogFile.NewLine();
    throw JobAborted{3};
  } else if (answer == '+') {
    job.Screen.Write("                                    ......keine Fragen.....................\n");
    job.NoQuestions = true;
  } else if (answer == '-') {
    WriteNaming(job.Screen, "             ......Meldungen ab hier nur noch in ", job.SourceName, ".LOG .......\n");
    job.BatchMode = true;
    job.NoQuestions = true;
  } else if (answer >= '1' && answer <= '9') {
    const int skip = answer - '0';
    job.Screen.Write("           .... Ignoriere die nächsten "_cp);
    job.Screen.Write(std::string(1, answer) + " Zeichen. .........\n");
    job.SourceLine.Cursor += skip;
  } else {
    job.Screen.Write("                             -----  ....weiter....  -----\n");
  }
  job.Severity = std::max<std::uint8_t>(job.Severity, 2);
}

}  // namespace korvelt
