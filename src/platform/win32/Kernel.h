#pragma once
/// Kernel services: the system's own (DeleteFileA, Sleep, GetTempFileNameA, CreateFileA,
/// CloseHandle, MulDiv), and the memory available, which the program asks in its own terms.

#include "WinTypes.h"

#include <cstdint>
#include <optional>

/// The memory this process may still take, in bytes: the physical memory the system has
/// available (GlobalMemoryStatusEx); nothing when it cannot be told.
std::optional<std::uint64_t> AvailableMemory();
