#include "Kernel.h"

#include "TempFileNames.h"

#include "windows/Win32.h"

#include <cstring>

using platform::win32::Utf16Of;
using platform::win32::Utf8Of;
using platform::win32::WideName;

BOOL DeleteFileUtf8(const char* path)
{
    if (path == nullptr)
        return FALSE;
    return ::DeleteFileW(WideName(path).c_str());
}

HANDLE CreateFileUtf8(const char* path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile)
{
    if (path == nullptr)
        return INVALID_HANDLE_VALUE;
    return ::CreateFileW(WideName(path).c_str(), access, shareMode, security, disposition, flags, templateFile);
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer, std::size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return 0;
    buffer[0] = '\0';
    // A number other than 0 makes no file, only a name: the program never asks for one.
    if (folder == nullptr || prefix == nullptr || unique != 0)
        return 0;
    // The service writes at most MAX_PATH characters and refuses a folder whose name
    // leaves no room for its own in them.
    wchar_t wide[MAX_PATH];
    const UINT number = ::GetTempFileNameW(Utf16Of(folder).c_str(), Utf16Of(prefix).c_str(), 0, wide);
    if (number == 0)
        return 0;
    const std::string path = Utf8Of(wide);
    if (path.size() + 1 > bufferSize) {
        ::DeleteFileW(wide);
        return 0;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return number;
}

std::string ExecutablePath()
{
    // The buffer grows until the path fits: a path cut short comes back filling it whole.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return Utf8Of(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string UserTempFolder()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH)
        return {};
    return Utf8Of(std::wstring_view(path, length));
}

std::optional<std::uint64_t> AvailableMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return status.ullAvailPhys;
}

bool IsTempFileName(std::string_view name, std::string_view prefix)
{
    return HasTempFileForm(name, prefix, true);
}
