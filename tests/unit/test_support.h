// A job over an in-memory source, for driving the reader, the diagnostics
// and the translators directly.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "driver/job.h"
#include "music/translator.h"
#include "support/memory_host.h"

namespace korvelt::testing {

class JobFixture {
 public:
  explicit JobFixture(std::string source, std::deque<std::string> keys = {});

  /// Runs `step`, which must abort the job, and completes the job as the
  /// driver does; the exit code, or -1 when `step` did not abort.
  int CompletedAfterAbort(const std::function<void()>& step);

  /// Closes the output and log and returns what they hold.
  std::string Output();
  std::string Log();
  const std::string& Screen() const { return screen.Screen(); }

  MemoryFileSystem files;
  ScriptedConsole screen;
  Host host;
  Job job;
  Translator translator{job.Source, job.Report, job.OutputFile};
};

/// Runs a whole job in memory; the source is /work/song.tex.
struct RunResult {
  int ExitCode = 0;
  std::string Screen;
};
RunResult RunInMemory(MemoryFileSystem& files, std::vector<std::string> parameters,
                      std::deque<std::string> keys = {}, std::optional<std::string> texinput = {},
                      TextEncoding encoding = TextEncoding::kDetect);

/// The result of translating one music environment in a whole in-memory job.
struct Translation {
  std::string Music;   // what the job wrote between the \beginsong line and the closing "%" line
  std::string Log;     // the log file, empty when the run left none
  std::string Screen;
  int ExitCode = 0;
};

/// Runs a job on a source holding the text between "!!" lines. `keys` answer
/// the questions; without keys every error question goes on and the
/// question after errors is answered "n".
Translation TranslateMusicSource(const std::string& music, std::deque<std::string> keys = {});

}  // namespace korvelt::testing
