/*
 * Thin POSIX file wrappers. Open sets close-on-exec and refuses directories, while Read and Write
 * retry when interrupted by a signal. Seek and Close pass straight to lseek and close.
 */
#include "CrtFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crt::file {

int Open(const char* path, bool writing)
{
    // Writing creates the file or truncates it to empty; the mode 0666 is further limited by the
    // process umask.
    const int fd = writing ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // POSIX lets a directory open read-only, so fstat rejects it here. A failing fstat is also
    // reported as EISDIR.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

std::ptrdiff_t Read(int fd, unsigned char* out, std::size_t size)
{
    ssize_t got;
    // Retries only on EINTR; a short read is returned as it is.
    do {
        got = ::read(fd, out, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

std::ptrdiff_t Write(int fd, const unsigned char* data, std::size_t size)
{
    ssize_t put;
    do {
        put = ::write(fd, data, size);
    } while (put < 0 && errno == EINTR);
    return put;
}

std::int64_t Seek(int fd, std::int64_t offset, int origin)
{
    return ::lseek(fd, static_cast<off_t>(offset), origin);
}

int Close(int fd) { return ::close(fd); }

} // namespace crt::file
