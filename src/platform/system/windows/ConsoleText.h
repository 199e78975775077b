#pragma once
// Text for the console and the standard streams on Windows: the program's text is UTF-8;
// a console is written in UTF-16 (WriteConsoleW), so that every character shows whatever
// the console's code page; a pipe or file gets the UTF-8 bytes as they are.

#include <string>
#include <string_view>
#include <windows.h>

namespace platform::win32 {

/// Writes `utf8` to `handle`: as UTF-16 when it is a console, else as the bytes. A
/// character split between two calls on a console is kept back until its end comes.
/// False when the system refuses the write.
bool WriteText(HANDLE handle, std::string_view utf8);

} // namespace platform::win32
