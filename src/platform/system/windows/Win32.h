#pragma once
// What this folder's Windows files share: names for the wide API, the system's errors as
// the errno values the rest of the program knows, and the system's handles.

#include "SystemFile.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <windows.h>

namespace platform::win32 {

inline HANDLE HandleOf(SystemFile file)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

inline SystemFile FileOf(HANDLE handle)
{
    return static_cast<SystemFile>(reinterpret_cast<std::intptr_t>(handle));
}

/// The errno value that says what the system's `error` says.
inline int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_OPERATION_ABORTED:
        return EINTR;
    default:
        return EIO;
    }
}

/// The system's last error, as the rest of the program compares and words it.
inline std::error_code LastError()
{
    return std::error_code(ErrnoOf(::GetLastError()), std::generic_category());
}

/// The UTF-16 form of UTF-8 text, as the wide API takes it (a byte that is not UTF-8
/// becomes U+FFFD).
inline std::wstring Utf16Of(std::string_view utf8)
{
    std::wstring wide;
    if (!utf8.empty()) {
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        wide.resize(static_cast<std::size_t>(length));
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    }
    return wide;
}

/// The UTF-8 form of UTF-16 text from the wide API.
inline std::string Utf8Of(std::wstring_view wide)
{
    std::string utf8;
    if (!wide.empty()) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(length));
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
    }
    return utf8;
}

/// The name of `path` (UTF-8) for the wide API: as it stands, or where it is longer than
/// the system's classic limit, made absolute under the "\\?\" prefix, which lifts it.
inline std::wstring WideName(const std::string& path)
{
    std::wstring wide = Utf16Of(path);
    // A folder's name must leave room for an 8.3 name in it (MAX_PATH - 12).
    if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    // The prefix turns off the system's reading of the name: it is made whole first, its
    // slashes turned, "." and ".." taken away.
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size)
        return wide;
    full.resize(written);
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace platform::win32
