#pragma once
/// Kernel services: the system's own (Sleep, CloseHandle, MulDiv); the program's calls
/// that name files (DeleteFileA, GetTempFileNameA, CreateFileA), which take UTF-8 names
/// here, as every name in the program is, and reach the wide API; and what the program
/// asks in its own terms (the executable's path, the temporary folder, the memory
/// available).

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// DeleteFileA for a UTF-8 name (DeleteFileW): removes a file, not a folder, nor a file
/// that is open without sharing its deletion. Non-zero on success.
BOOL DeleteFileUtf8(const char* path);

/// CreateFileA for a UTF-8 name (CreateFileW), every other argument as the system takes
/// it: a file held open with FILE_SHARE_READ | FILE_SHARE_WRITE cannot be deleted or
/// opened for DELETE until its handle is closed. INVALID_HANDLE_VALUE when nothing was
/// opened.
HANDLE CreateFileUtf8(const char* path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile);

// <windows.h> declares DeleteFileA and CreateFileA with these same parameters, reading the
// name as bytes of the ANSI code page, where a UTF-8 name would be garbled. The program's
// calls go to the UTF-8 versions above instead, mapped by name as <windows.h> itself maps
// DeleteFile and CreateFile to their A or W forms.
#define DeleteFileA DeleteFileUtf8
#define CreateFileA CreateFileUtf8

/// GetTempFileNameA with number 0 for UTF-8 names (GetTempFileNameW): makes the empty
/// file "<folder>\<prefix><hex>.tmp" (prefix cut to three characters), never opening an
/// existing one, and writes its full path in UTF-8 into `buffer` (of `bufferSize` bytes).
/// Returns the number used in the name, or 0 when no file could be made (the folder is
/// missing or not writable, its name too long for the service, `unique` is not 0, or the
/// path does not fit the buffer); `buffer` is then left empty and no file made.
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer, std::size_t bufferSize);

/// Whether `name`, a file name without its folder, is one that GetTempFileNameA makes with
/// `prefix`: the prefix, one to four hex digits, ".tmp", letters in either case, since
/// Windows' names fold case (and Wine writes the digits in lower case).
bool IsTempFileName(std::string_view name, std::string_view prefix);

/// The full path of the running executable, in UTF-8.
std::string ExecutablePath();

/// The user's temporary folder (GetTempPathW: %TMP%, else %TEMP%, else the user's
/// profile), in UTF-8, ending in "\" as the system gives it.
std::string UserTempFolder();

/// The memory this process may still take, in bytes: the physical memory the system has
/// available (GlobalMemoryStatusEx); nothing when it cannot be told.
std::optional<std::uint64_t> AvailableMemory();
