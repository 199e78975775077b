// Stop requests on Windows: Ctrl-C and Ctrl-Break, closing the console, the end of the
// session, each noted as the POSIX signal that means the same, so that the exit status
// is the same on every system.
#include "StopSignal.h"

#include "Win32.h"

#include <atomic>

namespace platform {

namespace {

constexpr int kHangUp = 1;    // SIGHUP: the console was closed
constexpr int kInterrupt = 2; // SIGINT: Ctrl-C or Ctrl-Break
constexpr int kTerminate = 15; // SIGTERM: the session ends

std::atomic<int> g_stopSignal = 0;

/// The thread that catches the requests, the one that reads the list.
HANDLE g_mainThread = nullptr;

BOOL WINAPI NoteStop(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = kInterrupt; break;
    case CTRL_CLOSE_EVENT: signal = kHangUp; break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kTerminate; break;
    default: return FALSE;
    }
    g_stopSignal.store(signal);
    // The handler runs on a thread of its own: a read that waits for input on the main
    // thread is cancelled, and returns as a signal makes it return on a POSIX system.
    if (g_mainThread != nullptr)
        ::CancelSynchronousIo(g_mainThread);
    // After these the system ends the process once the handler returns: it waits here,
    // so that the program stops between two files and ends by itself, within the time
    // the system gives it.
    if (signal != kInterrupt)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

void CatchStopSignals()
{
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_mainThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(NoteStop, TRUE);
}

int StopSignal()
{
    return g_stopSignal.load();
}

const char* StopSignalName(int signal)
{
    switch (signal) {
    case kInterrupt: return "Ctrl-C";
    case kHangUp: return "closing the console";
    case kTerminate: return "the end of the session";
    default: return "a request";
    }
}

} // namespace platform
