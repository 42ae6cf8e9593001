// A job over an in-memory source, for driving the reader, the diagnostics
// and the translators directly.
#pragma once

#include <deque>
#include <string>

#include "driver/job.h"
#include "platform/memory_host.h"

namespace korvelt::testing {

class JobFixture {
 public:
  explicit JobFixture(std::string source, std::deque<std::string> keys = {});

  /// Closes the output and log and returns what they hold.
  std::string Output();
  std::string Log();
  const std::string& Screen() const { return screen.Screen(); }

  MemoryFileSystem files;
  ScriptedConsole screen;
  Host host;
  Job job;
};

/// Runs a whole job in memory; the source is /work/song.tex.
struct RunResult {
  int ExitCode = 0;
  std::string Screen;
};
RunResult RunInMemory(MemoryFileSystem& files, std::vector<std::string> parameters,
                      std::deque<std::string> keys = {}, std::optional<std::string> texinput = {});

}  // namespace korvelt::testing
