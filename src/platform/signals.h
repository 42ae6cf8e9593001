// The signals of a run. SIGINT, SIGTERM and SIGHUP only record that the run
// is to end; the job notices it at its next source block or key wait and
// unwinds, so that the driver can clear up before the process ends by the
// signal. While keys are read the terminal is in key mode, which a stop
// leaves and a continue enters again.
#pragma once

#include <termios.h>

namespace korvelt {

/// Installs the handlers that record SIGINT, SIGTERM and SIGHUP; a signal
/// that the process was started with ignored stays ignored.
void InstallInterruptHandlers();

/// The signal that asked the run to end, or 0.
int PendingInterrupt();

/// Records that a reader of the screen or of standard output has gone, as
/// a SIGPIPE would: the run ends as by that signal.
void NoteBrokenPipe();

/// Throws RunInterrupted when a signal has asked the run to end.
void ThrowIfInterrupted();

/// Ends the process by the signal, as if it had never been caught; exits
/// with 128 + the signal where the signal does not end it.
[[noreturn]] void EndBySignal(int signal_number);

/// Waits until the descriptor has input or an end to report, at most
/// `timeout_ms` (negative: no limit). A signal that asks the run to end,
/// also one that came just before the wait, throws RunInterrupted.
bool WaitForInput(int fd, int timeout_ms);

/// Puts standard input, a terminal, into `key_mode` until LeaveKeyMode,
/// which restores `own_mode`. A stop in between restores `own_mode` first,
/// and the continue puts `key_mode` back; a quit restores it and ends.
void EnterKeyMode(const struct termios& own_mode, const struct termios& key_mode);
void LeaveKeyMode();

/// Puts the terminal's own mode back if keys are being read, for a fault
/// that ends the run from within a key wait. Async-signal-safe.
void RestoreTerminalMode();

}  // namespace korvelt
