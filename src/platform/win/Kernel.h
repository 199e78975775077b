#pragma once
/// Kernel services: file deletion, pausing, temporary files, the executable's path, the
/// memory available.

#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>

/// DeleteFileA: removes a file (not a folder). Non-zero on success.
BOOL DeleteFileA(const char* path);

/// Sleep: pauses the calling thread until the clock's millisecond tick `milliseconds`
/// ticks on: the rest of the current tick, then the others, as on Windows with a 1 ms
/// timer resolution. 0 only yields.
void Sleep(DWORD milliseconds);

/// GetTempFileNameA with number 0: makes "<folder>/<prefix><hex>.tmp" (prefix cut to
/// three characters), creating it empty with an exclusive create so that no existing
/// file is ever opened, and writes its full path into `buffer` (of `bufferSize` bytes).
/// Returns the number used in the name, or 0 when no file could be created (the folder
/// is missing or not writable, or the path does not fit the buffer); `buffer` is then
/// left empty.
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer, std::size_t bufferSize);

/// The full path of the running executable.
std::string ExecutablePath();

/// The user's temporary folder: $TMPDIR when it is set, else /tmp.
std::string UserTempFolder();

/// The memory this process may still take, in bytes: what the system has available, or
/// less where a control group the process is in limits it; nothing when it cannot be told.
std::optional<std::uint64_t> AvailableMemory();
