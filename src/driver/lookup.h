// Finding the source along the search path, and its pre-scan.
#pragma once

#include <string>

#include "driver/job.h"

namespace korvelt {

struct FoundSource {
  std::string HostPath;  // absolute path on the host
  std::string Path;      // the same with letters a..z in upper case, as shown
  std::string Named;     // the path as it was found: relative where the name and the search path were
};

/// Finds parameter 1 in the current directory or along TEXINPUT and reads
/// it once: ends the run when it is missing, empty or without music, and
/// asks whether to go on when its environment marks do not balance.
FoundSource FindSource(Job& job);

}  // namespace korvelt
