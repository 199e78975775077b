/*
 * Opens, reads, writes, seeks and closes files through the C run-time's descriptor calls, taking
 * paths in UTF-8 and handing the run-time their UTF-16 form. Open gives the descriptor the other
 * calls take, and Close releases it.
 */
#include "CrtFile.h"

#include "WinTypes.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace crt::file {

namespace {

/// The UTF-16 form of a UTF-8 path; nothing when it is not valid UTF-8.
bool WidePath(const char* path, std::wstring& wide)
{
    // With a length of -1 the count includes the terminating null: "ab" gives 3, and pop_back
    // below drops that null again.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    wide.pop_back();
    return true;
}

// Sizes above INT_MAX are cut to INT_MAX, so one Read or Write can move fewer bytes than asked and
// callers must loop.
unsigned int Chunk(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

} // namespace

int Open(const char* path, bool writing)
{
    std::wstring wide;
    if (!WidePath(path, wide)) {
        errno = EINVAL;
        return -1;
    }
    // The run-time library refuses a folder with EACCES; the streams tell it apart.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
    }
    // Writing creates a missing file and empties an existing one; _O_NOINHERIT keeps the
    // descriptor out of child processes.
    const int flags = _O_BINARY | _O_NOINHERIT | (writing ? _O_WRONLY | _O_CREAT | _O_TRUNC : _O_RDONLY);
    return _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
}

std::ptrdiff_t Read(int fd, unsigned char* out, std::size_t size) { return _read(fd, out, Chunk(size)); }

std::ptrdiff_t Write(int fd, const unsigned char* data, std::size_t size) { return _write(fd, data, Chunk(size)); }

std::int64_t Seek(int fd, std::int64_t offset, int origin) { return _lseeki64(fd, offset, origin); }

int Close(int fd) { return _close(fd); }

} // namespace crt::file
