#pragma once
/// Stopping the export on Ctrl-C, SIGTERM and SIGHUP: the signal is only noted, and the
/// export stops between two files, so that every file it wrote is whole and no temporary
/// file stays behind.

namespace cli {

/// Notes SIGINT, SIGTERM and SIGHUP instead of ending the process at once. A system
/// call that a signal interrupts returns, so that waiting for input stops too.
void CatchStopSignals();

/// The signal that asked the export to stop, or 0.
int StopSignal();

/// The signal's name as a user knows it: "SIGINT (Ctrl-C)", "SIGTERM", "SIGHUP".
const char* StopSignalName(int signal);

} // namespace cli
