#pragma once
/// The standard streams and the terminal (the console) they may show on.

#include "SystemFile.h"

namespace platform {

enum class StandardStream { Input, Output, Error };

/// Whether `stream` shows on a terminal.
bool IsTerminal(StandardStream stream);

/// How many columns wide the terminal that `stream` shows on is; 0 when it is not known.
int TerminalColumns(StandardStream stream);

/// The system's file of `stream`, for a writer that owns it from then on (and closes it).
SystemFile StandardFile(StandardStream stream);

} // namespace platform
