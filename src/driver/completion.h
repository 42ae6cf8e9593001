// The end of every job that got as far as translating.
#pragma once

#include <cstdint>

#include "driver/job.h"

namespace korvelt {

/// Finishes the output and the log, asks after errors, renames source and
/// translation for TeX and ends the run with the severity as exit code.
/// `reason`: 0 end of the source, 3 the user's abort, 4 a line too long.
[[noreturn]] void CompleteJob(Job& job, std::uint8_t reason);

}  // namespace korvelt
