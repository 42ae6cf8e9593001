// Warnings and errors: the message, the excerpt broken at the cursor, the
// FILE:LINE: form, the log, and the question after an error.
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
  // Clamps the range to cells 1..kWindowCells, since cell 0 of the window text is never shown. For
  // example, from 0 to 5 gives cells 1..5 (five bytes), and from 10 to 9 gives an empty view.
  from = std::max(from, 1);
  to = std::min(to, kWindowCells);
  if (to < from) return {};
  return {w.Text.data() + from, static_cast<std::size_t>(to - from + 1)};
}

// In batch mode only the screen is skipped; callers still write the same text to the log
// themselves.
void ScreenOnly(Diagnostics& report, std::string_view text) {
  if (!report.BatchMode) report.Screen.Write(text);
}

constexpr std::size_t kLogExcerptWidth = 88;

/// The user's abort at an error question.
[[noreturn]] void Abort(Diagnostics& report) {
  // Written to the screen even in batch mode. The empty report in JobAborted makes ShowAbortReport
  // show nothing more.
  report.Screen.Write("                   ===== Abbruch, Bearbeitung eingestellt. =====\n");
  report.Log.NewLine();
  report.Log.Write(" ==== Hier wurde auf die Frage hin Abbruch durch den Benutzer gefordert. ====");
  report.Log.NewLine();
  throw JobAborted{3, {}};
}

}  // namespace

void ResetQuestionModes(Diagnostics& report) {
  // Errors answered with "+" or "-" switch these on; this restores the run-wide settings for the
  // next music environment.
  report.BatchMode = report.RunBatchMode;
  report.NoQuestions = report.RunNoQuestions;
}

void ShowFileLine(Diagnostics& report, std::uint32_t line, std::string_view message) {
  if (report.FileLinePath.empty()) return;
  // The "!" that marks a report on its own would only clutter an editor's list.
  message.remove_prefix(std::min(message.find_first_not_of("! "), message.size()));
  std::string text = ":" + std::to_string(line) + ": ";
  // CRs are dropped and LFs become blanks, so "a\r\nb" becomes "a b" and the report stays on one
  // line.
  for (const char c : message) {
    if (c == '\r') continue;
    text += c == '\n' ? ' ' : c;
  }
  if (!report.BatchMode) WriteNaming(report.Screen, "", report.FileLinePath, text + "\n");
  report.Log.Write(report.FileLinePath);
  report.Log.Write(text);
  report.Log.NewLine();
}

void ShowText(Diagnostics& report, std::string_view text) {
  ScreenOnly(report, text);
  report.Log.Write(text);
}

void ShowLine(Diagnostics& report, std::string_view text) {
  ShowText(report, text);
  ScreenOnly(report, "\n");
  report.Log.NewLine();
}

void ReportWarning(Diagnostics& report, std::string_view message) {
  const SourceWindow& w = report.Source.Line;
  const std::string line_number = std::to_string(w.LineNumber);
  // Delivered is the current line before the cursor and rest is from the cursor on. Column indents
  // rest under the end of delivered. With PrevLength 40 and Cursor 46, delivered is cells 41..45,
  // column is 5 and rest starts at cell 46.
  const std::string_view delivered = Cells(w, w.PrevLength + 1, w.Cursor - 1);
  const std::string_view rest = Cells(w, w.Cursor, w.CurrentEnd());
  const int column = std::clamp(w.Cursor - 1 - w.PrevLength, 0, kWindowCells);

  ScreenOnly(report, "\n");
  ShowLine(report, "");
  ShowFileLine(report, w.LineNumber, message);
  ShowLine(report, message);
  ScreenOnly(report, "Fehler gefunden in Zeile: ----- " + line_number + " ----- :\n");
  // The previous line is shown only when at most six cells of the current line were delivered;
  // likewise, the look-ahead line is shown when the cursor is near the current line's end.
  if (w.Cursor < w.PrevLength + 8) {
    ShowText(report, Cells(w, 1, w.PrevLength));
    ShowLine(report, "");
  }
  ShowText(report, delivered);
  ShowLine(report, "");
  ShowText(report, std::string(static_cast<std::size_t>(column), ' '));
  ShowText(report, rest);
  ShowLine(report, "");
  if (w.Cursor > w.CurrentEnd() - 8) {
    ShowText(report, Cells(w, w.CurrentEnd() + 1, w.LookAheadEnd()));
    ShowLine(report, "");
  }
  // The log gets "l.N " with only the delivered part, cut to kLogExcerptWidth characters.
  std::string excerpt = "l." + line_number + " ";
  excerpt.append(delivered);
  excerpt.resize(std::min(excerpt.size(), kLogExcerptWidth));
  report.Log.Write(excerpt);
  report.Log.NewLine();
  report.Log.Write("?");
  report.Log.NewLine();
  ScreenOnly(report, "\n");
  // Raises the severity, never lowers it, so an earlier error's 2 stays.
  report.Severity = std::max<std::uint8_t>(report.Severity, 1);
}

void ReportError(Diagnostics& report, std::string_view message) {
  ReportWarning(report, message);
  // HaltOnError ends the run before the NoQuestions check, so it wins over both question modes.
  if (report.HaltOnError) Abort(report);
  if (report.NoQuestions) {
    // Set from the command line, the mode holds before any question raised the severity.
    report.Severity = std::max<std::uint8_t>(report.Severity, 2);
    return;
  }
  report.Screen.Write("'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen übspr..  ?\n"_cp);
  const char answer = ReadAnswer(report.Screen);
  if (answer == '0') {
    Abort(report);
  } else if (answer == '+') {
    report.Screen.Write("                                    ......keine Fragen.....................\n");
    report.NoQuestions = true;
  } else if (answer == '-') {
    WriteNaming(report.Screen, "             ......Meldungen ab hier nur noch in ", report.LogName, " .......\n");
    report.BatchMode = true;
    report.NoQuestions = true;
  } else if (answer >= '1' && answer <= '9') {
    const int skip = answer - '0';
    report.Screen.Write("           .... Ignoriere die nächsten "_cp);
    report.Screen.Write(std::string(1, answer) + " Zeichen. .........\n");
    SkipCells(report.Source, skip);
  } else {
    report.Screen.Write("                             -----  ....weiter....  -----\n");
  }
  report.Severity = std::max<std::uint8_t>(report.Severity, 2);
}

void WriteScreenAndLog(Diagnostics& report, std::string_view text) {
  report.Screen.Write(text);
  report.Screen.Write("\n");
  report.Log.Write(text);
  report.Log.NewLine();
}

void ShowAbortReport(Diagnostics& report, const JobAborted& abort) {
  // An empty report was shown already, for instance by Abort, so nothing is written and no key is
  // awaited.
  if (abort.Report.empty()) return;
  report.Screen.Write("\n");
  ShowFileLine(report, abort.Line, abort.Report);
  report.Screen.Write(abort.Report + "\n");
  report.Log.Write(abort.Report);
  report.Log.NewLine();
  WaitForKey(report.Screen);
}

}  // namespace korvelt
