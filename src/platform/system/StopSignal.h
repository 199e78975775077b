#pragma once
/// Stopping on the user's or the system's request (Ctrl-C, SIGTERM and SIGHUP; on Windows
/// Ctrl-C, Ctrl-Break, closing the console, the end of the session): the request is only
/// noted, and the program stops where it chooses, so that every file it wrote is whole
/// and no temporary file stays behind.

namespace platform {

/// Notes the stop requests instead of ending the process at once. A wait for input that
/// a request interrupts returns, so that waiting for input stops too.
void CatchStopSignals();

/// The signal that asked to stop, or 0: a POSIX signal's number, which the exit status
/// adds to 128 (SIGINT's 2 for Ctrl-C on every system).
int StopSignal();

/// What asked to stop, as a user knows it: "SIGINT (Ctrl-C)", "SIGTERM", "SIGHUP".
const char* StopSignalName(int signal);

} // namespace platform
