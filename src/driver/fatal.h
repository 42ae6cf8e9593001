// The two ends of a run: the controlled end with an exit code, and the
// report of a fault, which ends the run with 222.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace korvelt {

inline constexpr int kFaultExitCode = 222;

/// Thrown by StopRun to end the run in a controlled way with an exit code.
struct RunEnded {
  std::uint8_t ExitCode = 0;
};

/// Ends the run with the exit code: writes a line end to the screen and
/// throws RunEnded for the entry point.
[[noreturn]] void StopRun(Console& screen, std::uint8_t exit_code);

/// The German text of a fault code.
std::string RunErrorText(std::uint16_t code);

/// Shows the fault report, with the file concerned where there is one, and
/// waits for a key; the caller then exits with 222.
void ReportFault(Console& screen, std::uint16_t code, std::string_view path = {});

}  // namespace korvelt
