#include "test_support.h"

#include "driver/job_driver.h"

namespace korvelt::testing {

JobFixture::JobFixture(std::string source, std::deque<std::string> keys)
    : screen(std::move(keys)), host{files, screen, "/bin/korvelt", std::nullopt}, job(host, {"song"}) {
  files.AddFile("/work/song.tex", std::move(source));
  job.SourceName = "SONG";
  job.SourceFile.Open(files.OpenRead("/work/song.tex"));
  job.OutputFile.Open(files.Create("/work/song.tem"));
  job.LogFile.Open(files.Create("/work/song.log"));
}

std::string JobFixture::Output() {
  job.OutputFile.Close();
  return files.Content("/work/song.tem").value_or("");
}

std::string JobFixture::Log() {
  job.LogFile.Close();
  return files.Content("/work/song.log").value_or("");
}

RunResult RunInMemory(MemoryFileSystem& files, std::vector<std::string> parameters, std::deque<std::string> keys,
                      std::optional<std::string> texinput) {
  ScriptedConsole screen(std::move(keys));
  Host host{files, screen, "/bin/korvelt", std::move(texinput)};
  RunResult result;
  result.ExitCode = RunKorvelt(host, parameters);
  result.Screen = screen.Screen();
  return result;
}

}  // namespace korvelt::testing
