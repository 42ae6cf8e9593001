// The program's entry: the process's streams, signals and host, then the job.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "driver/job_driver.h"
#include "platform/posix_host.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  const korvelt::ClosedStreams closed = korvelt::OpenClosedStandardStreams();
  korvelt::InstallOutOfMemoryReport();
  // A reader that has gone is noticed where the write fails, so that the job
  // can clear up before it ends by the signal; a file-size limit must show
  // as a failed write, which the job reports, rather than end it unseen.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  korvelt::InstallInterruptHandlers();
  korvelt::PosixFileSystem files(!closed.Output);
  korvelt::PosixConsole console;
  const char* texinput = std::getenv("TEXINPUT");
  // Memory may run out before the job's own handling is in place.
  try {
    korvelt::Host host{files, console, korvelt::ProgramPathOfProcess(argc > 0 ? argv[0] : nullptr),
                       texinput != nullptr ? std::optional<std::string>(texinput) : std::nullopt};
    const int exit_code = korvelt::RunKorvelt(host, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    // Also a signal that came too late to stop the job ends the process by it.
    if (const int signal_number = korvelt::PendingInterrupt()) korvelt::EndBySignal(signal_number);
    return exit_code;
  } catch (const std::bad_alloc&) {
    std::terminate();
  }
}
