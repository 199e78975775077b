#pragma once
/// The standard streams and the terminal (the console) they may show on.

#include "SystemFile.h"

#include <string>
#include <vector>

namespace platform {

enum class StandardStream { Input, Output, Error };

/// Whether `stream` shows on a terminal.
bool IsTerminal(StandardStream stream);

/// How many columns wide the terminal that `stream` shows on is; 0 when it is not known.
int TerminalColumns(StandardStream stream);

/// The system's file of `stream`, for a writer that owns it from then on (and closes it).
SystemFile StandardFile(StandardStream stream);

/// The program's arguments in UTF-8, as it reads every text: on POSIX systems `argv` as
/// given (in the UTF-8 locale); on Windows the command line's own UTF-16 arguments,
/// whatever the ANSI code page could hold of them.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

/// Makes the C++ error stream (std::cerr) write UTF-8 text as the system shows it: on
/// Windows as UTF-16 to a console (WriteConsoleW) and as the bytes themselves to a pipe
/// or file; on POSIX systems it already does.
void PrepareErrorStream();

} // namespace platform
