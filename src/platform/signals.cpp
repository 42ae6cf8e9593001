// The signal handlers, which only record, the key mode across stops, and
// the end by a signal once the job has cleared up.
#include "platform/signals.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "platform/host.h"

namespace korvelt {
namespace {

constexpr std::initializer_list<int> kInterrupts = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupt = 0;  // the signal that asked the run to end
volatile std::sig_atomic_t g_in_key_mode = 0;
struct termios g_own_mode {};
struct termios g_key_mode {};
struct sigaction g_before_stop {};
struct sigaction g_before_continue {};
struct sigaction g_before_quit {};

bool Ignored(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a key wait must wake up to look at the flag
  ::sigaction(signal_number, &action, nullptr);
}

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : signals) sigaddset(&set, s);
  return set;
}

// The handlers below call only async-signal-safe functions.

void RestoreOwnMode() {
  if (g_in_key_mode != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_own_mode);
}

void RaiseWithDefaultAction(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  const sigset_t set = SetOf({signal_number});
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
}

void RecordInterrupt(int signal_number) {
  // A reader gone is no request of the user's: a signal after it is the first.
  if (g_interrupt != 0 && g_interrupt != SIGPIPE) {
    // Asked a second time, for instance while clearing up hangs: end at once.
    RestoreOwnMode();
    RaiseWithDefaultAction(signal_number);
    return;
  }
  g_interrupt = signal_number;
}

void QuitFromKeyMode(int signal_number) {
  RestoreOwnMode();
  RaiseWithDefaultAction(signal_number);
}

void StopFromKeyMode(int signal_number) {
  const int saved_errno = errno;
  RestoreOwnMode();
  RaiseWithDefaultAction(signal_number);
  // Continued; or never stopped, as in an orphaned process group.
  SetHandler(signal_number, StopFromKeyMode);
  if (g_in_key_mode != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode);
  errno = saved_errno;
}

void ResumeKeyMode(int) {
  const int saved_errno = errno;
  if (g_in_key_mode != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode);
  errno = saved_errno;
}

/// Holds back the signals whose handlers read the key mode while it changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t held = SetOf({SIGTSTP, SIGCONT, SIGQUIT, SIGINT, SIGTERM, SIGHUP});
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

void CatchUnlessIgnored(int signal_number, void (*handler)(int), struct sigaction& before) {
  ::sigaction(signal_number, nullptr, &before);
  if (before.sa_handler != SIG_IGN) SetHandler(signal_number, handler);
}

}  // namespace

void InstallInterruptHandlers() {
  for (const int s : kInterrupts) {
    if (!Ignored(s)) SetHandler(s, RecordInterrupt);
  }
}

int PendingInterrupt() { return g_interrupt; }

void NoteBrokenPipe() {
  if (g_interrupt == 0) g_interrupt = SIGPIPE;
}

void ThrowIfInterrupted() {
  if (g_interrupt != 0) [[unlikely]] throw RunInterrupted{g_interrupt};
}

void EndBySignal(int signal_number) {
  RaiseWithDefaultAction(signal_number);
  std::exit(128 + signal_number);
}

bool WaitForInput(int fd, int timeout_ms) {
  // The interrupts are held back up to ppoll, which lets them in: one that
  // came before the wait is then not lost while the wait blocks.
  const sigset_t interrupts = SetOf(kInterrupts);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &interrupts, &before);
  struct pollfd poll_fd {fd, POLLIN, 0};
  const struct timespec limit {timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  int ready = -1;
  while (g_interrupt == 0) {
    ready = ::ppoll(&poll_fd, 1, timeout_ms < 0 ? nullptr : &limit, &before);
    if (ready >= 0 || errno != EINTR) break;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ThrowIfInterrupted();
  return ready > 0;
}

void EnterKeyMode(const struct termios& own_mode, const struct termios& key_mode) {
  SignalsHeld held;
  g_own_mode = own_mode;
  g_key_mode = key_mode;
  g_in_key_mode = 1;
  CatchUnlessIgnored(SIGTSTP, StopFromKeyMode, g_before_stop);
  CatchUnlessIgnored(SIGCONT, ResumeKeyMode, g_before_continue);
  CatchUnlessIgnored(SIGQUIT, QuitFromKeyMode, g_before_quit);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode);
}

void RestoreTerminalMode() { RestoreOwnMode(); }

void LeaveKeyMode() {
  SignalsHeld held;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_own_mode);
  g_in_key_mode = 0;
  ::sigaction(SIGTSTP, &g_before_stop, nullptr);
  ::sigaction(SIGCONT, &g_before_continue, nullptr);
  ::sigaction(SIGQUIT, &g_before_quit, nullptr);
}

}  // namespace korvelt
