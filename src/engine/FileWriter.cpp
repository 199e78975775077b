/*
 * Writes a byte buffer to a path through a temporary sibling file that then replaces the target by
 * rename. CreateTemporary makes the uniquely named file, and WriteWholeFile fills, closes and
 * renames it. LastError turns errno into the error code that is returned.
 */
#include "FileWriter.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

std::error_code LastError()
{
    // An errno of 0 becomes EIO, so a failure never yields an empty code, which callers read as
    // success.
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

/// Creates a new, hidden file beside `path` that no other writer holds (exclusive
/// create); its name ends in ".tmp", which no glyph file's does. -1 on failure.
int CreateTemporary(const std::string& path, std::string& temp)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".inkcast-%x-%llx.tmp", static_cast<unsigned>(::getpid()), stamp + attempt);
        temp = folder + name;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash tries the next stamp; any other open failure returns -1 at once, and
        // after 100 clashes errno is left at EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::error_code WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::string temp;
    errno = 0;
    const int fd = CreateTemporary(path, temp);
    if (fd < 0)
        return LastError();

    std::error_code error;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes ends the loop as a failure rather than repeating forever.
        if (put <= 0) {
            error = LastError();
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    errno = 0;
    if (::close(fd) != 0 && !error)
        error = LastError();
    // The rename runs only after every write and the close have succeeded, so the target is
    // replaced only by the full content.
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0)
        error = LastError();
    if (error)
        ::unlink(temp.c_str());
    return error;
}

} // namespace engine
