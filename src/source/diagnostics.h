// Reports of faults in the notation, with an excerpt of the source broken
// at the point of reading, on the screen and in the log.
#pragma once

#include <string_view>

#include "driver/job.h"

namespace korvelt {

/// Writes the text and a line end to the screen (unless in batch mode) and to the log.
void ShowLine(Job& job, std::string_view text);
/// The same without the line end.
void ShowText(Job& job, std::string_view text);

/// Reports a hint; the severity becomes at least 1.
void ReportWarning(Job& job, std::string_view message);

/// Reports an error and asks how to go on; the severity becomes at least 2.
/// May skip source characters, stop the questions or the screen output,
/// or end the job on the user's abort.
void ReportError(Job& job, std::string_view message);

}  // namespace korvelt
