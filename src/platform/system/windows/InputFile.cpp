// Reading files and streams on Windows: a list through CreateFileW, standard input as
// the stream it is (a console, a pipe, or a file given to it).
#include "InputFile.h"

#include "Win32.h"

#include <algorithm>

namespace platform {

namespace {

using win32::HandleOf;

/// Sets errno from the system's last error.
void SetErrno()
{
    errno = win32::ErrnoOf(::GetLastError());
}

} // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(win32::WideName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrno();
        return nullptr;
    }
    std::unique_ptr<InputFile> file(new InputFile(win32::FileOf(handle), true));
    if (!file->LookAt())
        return nullptr;
    return file;
}

std::unique_ptr<InputFile> InputFile::StandardInput()
{
    const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    std::unique_ptr<InputFile> file(new InputFile(win32::FileOf(handle), false));
    if (!file->LookAt())
        return nullptr;
    return file;
}

bool InputFile::LookAt()
{
    const DWORD type = ::GetFileType(HandleOf(file_));
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
        SetErrno();
        return false;
    }
    if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(HandleOf(file_), &size)) {
            SetErrno();
            return false;
        }
        size_ = size.QuadPart;
    }
    return true;
}

InputFile::~InputFile()
{
    if (owned_) {
        const int error = errno;
        ::CloseHandle(HandleOf(file_));
        errno = error;
    }
}

std::ptrdiff_t InputFile::Read(char* out, std::size_t size)
{
    DWORD got = 0;
    if (::ReadFile(HandleOf(file_), out, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, nullptr))
        return got;
    switch (::GetLastError()) {
    case ERROR_BROKEN_PIPE: // the writer closed its end: the end of the stream
    case ERROR_HANDLE_EOF:
        return 0;
    default:
        // A stop request cancels the read that waits (ERROR_OPERATION_ABORTED: EINTR).
        SetErrno();
        return -1;
    }
}

bool InputFile::Ready()
{
    const HANDLE handle = HandleOf(file_);
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        // A pipe whose writer is gone fails here (its end is there to be read), and so
        // does one that cannot be looked into (Wine's, over a POSIX pipe): a read tells.
        return !::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0;
    }
    case FILE_TYPE_CHAR: {
        // A console is signalled while input waits in it; another device never waits.
        DWORD mode = 0;
        return !::GetConsoleMode(handle, &mode) || ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    }
    default:
        return true;
    }
}

std::int64_t InputFile::Position()
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(HandleOf(file_), zero, &position, FILE_CURRENT)) {
        SetErrno();
        return -1;
    }
    return position.QuadPart;
}

bool InputFile::Seek(std::int64_t offset)
{
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (!::SetFilePointerEx(HandleOf(file_), to, nullptr, FILE_BEGIN)) {
        SetErrno();
        return false;
    }
    return true;
}

} // namespace platform
