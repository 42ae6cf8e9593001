// Reports of faults in the notation, with an excerpt of the source broken
// at the point of reading, on the screen and in the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/buffered_io.h"
#include "platform/host.h"
#include "source/reader.h"

namespace korvelt {

/// The report channel: the screen, the log and how far the user has let
/// the questions go.
struct Diagnostics {
  Diagnostics(Console& screen, Reader& source) : Screen(screen), Source(source) {}

  Console& Screen;
  Reader& Source;              // the excerpts show its window
  TextWriter Log;
  std::string LogName;         // the log as the user is told of it: "SONG.LOG"
  bool BatchMode = false;      // diagnostics go to the log only
  bool NoQuestions = false;    // errors ask nothing
  std::uint8_t Severity = 0;   // worst diagnostic: 0 none, 1 warnings, 2 errors; 3, 4 aborts

  // Set from the command line for the whole run.
  bool RunBatchMode = false;   // BatchMode that no music environment sets back
  bool RunNoQuestions = false; // NoQuestions that no music environment sets back
  bool HaltOnError = false;    // the first error ends the run as the answer "0" does
  std::string FileLinePath;    // the source as named for "PATH:LINE: MESSAGE" lines; empty for none
};

/// Sets the question modes back to those the run started with, as each
/// music environment begins.
void ResetQuestionModes(Diagnostics& report);

/// Writes the text and a line end to the screen (unless in batch mode) and to the log.
void ShowLine(Diagnostics& report, std::string_view text);
/// The same without the line end.
void ShowText(Diagnostics& report, std::string_view text);
/// Writes the text and a line end to the screen, whatever the mode, and to the log.
void WriteScreenAndLog(Diagnostics& report, std::string_view text);

/// Reports a hint; the severity becomes at least 1.
void ReportWarning(Diagnostics& report, std::string_view message);

/// Reports an error and asks how to go on; the severity becomes at least 2.
/// May skip source characters or stop the questions or the screen output;
/// throws JobAborted on the user's abort.
void ReportError(Diagnostics& report, std::string_view message);

/// With a FileLinePath: the line "PATH:LINE: MESSAGE" by which editors find
/// the fault, on the screen (unless in batch mode) and in the log. MESSAGE
/// is the message without its leading "!" and with its line breaks as blanks.
void ShowFileLine(Diagnostics& report, std::uint32_t line, std::string_view message);

/// Shows the report an abort carries, if any, and waits for a key.
void ShowAbortReport(Diagnostics& report, const JobAborted& abort);

}  // namespace korvelt
