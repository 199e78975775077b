#pragma once
/// Kernel services: file deletion, pausing, temporary files, files held open, the
/// executable's path, the memory available.

#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// DeleteFileA: removes a file (not a folder). Non-zero on success.
BOOL DeleteFileA(const char* path);

/// MulDiv: a × b ÷ c in 64 bits, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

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

/// Whether `name`, a file name without its folder, is one that GetTempFileNameA makes with
/// `prefix`: the prefix, one to four upper-case hex digits, ".tmp", as it writes them.
bool IsTempFileName(std::string_view name, std::string_view prefix);

/// CreateFileA's access rights, sharing, disposition and flags that the stand-in knows.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD DELETE = 0x00010000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

/// CreateFileA with OPEN_EXISTING: opens an existing regular file, never through a link,
/// for GENERIC_READ, DELETE or both; `security` and `templateFile` are null, and `flags`
/// is FILE_ATTRIBUTE_NORMAL, with FILE_FLAG_DELETE_ON_CLOSE (which needs DELETE) when
/// CloseHandle is to delete the file. The file's sharing is kept as an advisory lock on
/// it (flock), which other programs do not see: an open that shares nothing or asks for
/// DELETE holds it alone, any other shares it with its like, and an open that the lock
/// refuses fails at once, as a sharing violation does. Once it holds the lock, the open
/// checks that the name still names the file it locked, so a file deleted meanwhile is
/// never held. INVALID_HANDLE_VALUE when nothing was opened.
HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);

/// CloseHandle for a handle of CreateFileA: deletes the file first when it was opened
/// with FILE_FLAG_DELETE_ON_CLOSE and its name still names it, then closes the handle and
/// with it the handle's share of the file. Non-zero on success.
BOOL CloseHandle(HANDLE handle);

/// The full path of the running executable.
std::string ExecutablePath();

/// The user's temporary folder: $TMPDIR when it is set, else /tmp.
std::string UserTempFolder();

/// The memory this process may still take, in bytes: what the system has available, or
/// less where a control group the process is in limits it; nothing when it cannot be told.
std::optional<std::uint64_t> AvailableMemory();
