// What a path names on Windows: a folder, or a file. Devices, FIFOs and sockets that a
// user can name are a POSIX system's; here every other name is a file.
#include "FileFacts.h"

#include "Win32.h"

#include <cstring>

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

std::optional<FileStamp> StampOf(const std::string& path)
{
    // The link itself, as on POSIX systems; opened without access, which reads nothing.
    const HANDLE file = ::CreateFileW(win32::WideName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The file's volume and number as FILE_ID_INFO gives them, which asks nothing of the
    // volume's driver (BY_HANDLE_FILE_INFORMATION's volume serial does: under Wine a round
    // trip to its device service, a few milliseconds a file). NTFS numbers fit the low 64
    // bits of the 128 that ReFS may use.
    FILE_ID_INFO id{};
    FILETIME written{};
    const bool known = ::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) && ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    if (!known)
        return std::nullopt;
    std::uint64_t number = 0;
    std::memcpy(&number, id.FileId.Identifier, sizeof number);
    // FILETIME counts 100 ns from 1601; 1970 is 11644473600 s later.
    const std::int64_t ticks = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return FileStamp{{id.VolumeSerialNumber, number}, (ticks - 116444736000000000) * 100};
}

bool RemoveFile(const std::string& path)
{
    return ::DeleteFileW(win32::WideName(path).c_str()) != 0;
}

} // namespace platform
