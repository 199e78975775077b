// The standard streams and the terminal on POSIX systems.
#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

// -1 for a value outside the three streams, which makes IsTerminal false and TerminalColumns 0.
int Fd(StandardStream stream)
{
    switch (stream) {
    case StandardStream::Input: return STDIN_FILENO;
    case StandardStream::Output: return STDOUT_FILENO;
    case StandardStream::Error: return STDERR_FILENO;
    }
    return -1;
}

} // namespace

bool IsTerminal(StandardStream stream)
{
    return ::isatty(Fd(stream)) != 0;
}

int TerminalColumns(StandardStream stream)
{
    winsize size {};
    // The ioctl fails on a pipe or file, which gives 0; a terminal that reports no width gives 0
    // too.
    return ::ioctl(Fd(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

SystemFile StandardFile(StandardStream stream)
{
    return static_cast<SystemFile>(Fd(stream));
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    // Arguments are passed on as the bytes they came as, without conversion.
    return std::vector<std::string>(argv, argv + argc);
}

// Nothing to prepare: std::cerr keeps its own buffer.
void PrepareErrorStream() {}

} // namespace platform
