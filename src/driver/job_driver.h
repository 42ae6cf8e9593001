// One run of the program: a whole job from the banner to the exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace korvelt {

inline constexpr const char* kVersion = "11.XI.'94";

/// Runs one job on the host with the command-line parameters 1, 2, ...
/// and returns the exit code.
/// Every end of the run, controlled or a fault, comes back here.
int RunKorvelt(Host& host, const std::vector<std::string>& parameters);

}  // namespace korvelt
