/*
 * Builds test jobs over an in-memory file system. JobFixture opens the source, output and log by
 * hand so that single parts can be driven and then completed after an abort. RunInMemory runs the
 * whole program with a scripted console. TranslateMusicSource builds on it: it wraps music in "!!"
 * lines, runs a job and cuts the translated music out of the output.
 */
#include "test_support.h"

#include "driver/completion.h"
#include "driver/fatal.h"
#include "driver/job_driver.h"
#include "source/reader.h"

namespace korvelt::testing {

JobFixture::JobFixture(std::string source, std::deque<std::string> keys)
    : screen(std::move(keys)), host{files, screen, "/bin/korvelt", std::nullopt}, job(host, {"song"}) {
  files.AddFile("/work/song.tex", std::move(source));
  job.SourceName = "SONG";
  job.Report.LogName = "SONG.LOG";
  job.Source.File.Open(files.OpenRead("/work/song.tex"));
  job.OutputFile.Open(files.Create("/work/song.tem"));
  job.Report.Log.Open(files.Create("/work/song.log"));
  job.SourceVersion = files.Version("/work/song.tex");
  job.CreatedOutput = files.Identity("/work/song.tem");
  job.CreatedLog = files.Identity("/work/song.log");
}

// Returns -1 when step finishes without throwing JobAborted, and also when completion returns
// without throwing RunEnded.
int JobFixture::CompletedAfterAbort(const std::function<void()>& step) {
  try {
    step();
    return -1;
  } catch (const JobAborted& abort) {
    try {
      ShowAbortReport(job.Report, abort);
      // Completing the job is expected to end by throwing RunEnded, which carries the exit code.
      CompleteJob(job, abort.Reason);
    } catch (const RunEnded& end) {
      return end.ExitCode;
    }
  }
  return -1;
}

std::string JobFixture::Output() {
  // Closing first makes everything written reach the file system; a missing file gives "".
  job.OutputFile.Close();
  return files.Content("/work/song.tem").value_or("");
}

std::string JobFixture::Log() {
  job.Report.Log.Close();
  return files.Content("/work/song.log").value_or("");
}

RunResult RunInMemory(MemoryFileSystem& files, std::vector<std::string> parameters, std::deque<std::string> keys,
                      std::optional<std::string> texinput, TextEncoding encoding) {
  ScriptedConsole screen(std::move(keys));
  Host host{files, screen, "/bin/korvelt", std::move(texinput)};
  // An encoding asked for comes as the command line's option.
  if (encoding == TextEncoding::kUtf8) parameters.insert(parameters.begin(), "-encoding=utf8");
  if (encoding == TextEncoding::kCp437) parameters.insert(parameters.begin(), "-encoding=cp437");
  RunResult result;
  result.ExitCode = RunKorvelt(host, parameters);
  result.Screen = screen.Screen();
  return result;
}

Translation TranslateMusicSource(const std::string& music, std::deque<std::string> keys) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", "!!\n" + music + "\n!!\n");
  Translation result;
  const RunResult run = RunInMemory(files, {"song"}, std::move(keys));
  result.ExitCode = run.ExitCode;
  result.Screen = run.Screen;
  result.Log = files.Content("/work/song.log").value_or("");
  // After a refused or aborted run the translation keeps its own name.
  const std::string output =
      files.Content("/work/song.tem").value_or(files.Content("/work/song.teo") ? files.Content("/work/song.tex").value_or("") : "");
  const std::string opening = "%-----------------------------------%\n";
  const std::size_t begin = output.find(opening);
  // The last "%\n\endsong" marks where the music ends; the check keeps an end found before the
  // opening line from giving a negative length.
  const std::size_t end = output.rfind("%\n\\endsong");
  if (begin != std::string::npos && end != std::string::npos && end >= begin + opening.size()) {
    result.Music = output.substr(begin + opening.size(), end - begin - opening.size());
  } else if (begin != std::string::npos) {
    result.Music = output.substr(begin + opening.size());  // the song was never closed
  }
  return result;
}

}  // namespace korvelt::testing
