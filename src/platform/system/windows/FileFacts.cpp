// What a path names on Windows: a folder, or a file. Devices, FIFOs and sockets that a
// user can name are a POSIX system's; here every other name is a file.
#include "FileFacts.h"

#include "Win32.h"

namespace platform {

std::optional<FileKind> KindOfFile(const std::string& path, std::error_code& error)
{
    const std::wstring name = win32::WideName(path);
    DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = win32::LastError();
        return std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link: what it leads to (opened without access, which reads nothing).
        const HANDLE target = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION facts{};
        const bool known = target != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(target, &facts);
        if (!known)
            error = win32::LastError();
        if (target != INVALID_HANDLE_VALUE)
            ::CloseHandle(target);
        if (!known)
            return std::nullopt;
        attributes = facts.dwFileAttributes;
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
}

} // namespace platform
