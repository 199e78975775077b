// Writing files whole on POSIX systems: unnamed files (O_TMPFILE) named by linkat where
// the file system has them, else temporary names renamed over the final one; a path the
// user named followed through its links, and a device, FIFO or socket written as a stream.
#include "FileWriter.h"

#include "FileCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::detail::FolderOf;
using platform::detail::TemporaryName;

std::error_code LastError()
{
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

int Fd(platform::SystemFile file)
{
    return static_cast<int>(file);
}

platform::SystemFile FileOf(int fd)
{
    return fd < 0 ? platform::SystemFile::None : static_cast<platform::SystemFile>(fd);
}

/// Creates a new, hidden file beside `path` that no other writer holds (exclusive
/// create). -1 on failure.
int CreateTemporary(const std::string& path, std::string& temp)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(path, attempt);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

/// Gives the unnamed file `fd` the name `path`: straight from the descriptor where the
/// system lets every process do so (Linux 6.10 and later), else through its link in
/// /proc, which costs a lookup more. 0, or -1 with errno set.
int LinkUnnamed(int fd, const std::string& path)
{
    // Cleared once the descriptor is refused where /proc is not.
    static std::atomic<bool> byDescriptor = true;
    const bool tried = byDescriptor.load(std::memory_order_relaxed);
    if (tried) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        // Older systems refuse it without a privilege, as ENOENT; anything else is
        // about the name.
        if (errno != ENOENT && errno != EPERM)
            return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (linked == 0 && tried)
        byDescriptor.store(false, std::memory_order_relaxed);
    return linked;
}

/// Gives the unnamed file `fd` the name `path`, which is taken: a temporary name first,
/// renamed over it, so that the old file stays whole until the new one replaces it. The
/// system's error, empty on success.
std::error_code ReplaceWithUnnamed(int fd, const std::string& path)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TemporaryName(path, attempt);
        if (LinkUnnamed(fd, temp) != 0) {
            if (errno == EEXIST)
                continue;
            return LastError();
        }
        if (std::rename(temp.c_str(), path.c_str()) == 0)
            return {};
        const std::error_code error = LastError();
        ::unlink(temp.c_str());
        return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

/// Reads the file `fd` from its start into `into`, up to its size: how many bytes came.
std::size_t ReadFrom(int fd, std::span<std::uint8_t> into)
{
    std::size_t got = 0;
    for (ssize_t n; got < into.size() && ((n = ::pread(fd, into.data() + got, into.size() - got, static_cast<off_t>(got))) > 0 || (n < 0 && errno == EINTR));)
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    return got;
}

/// Whether the folder that `path` names a file in is there.
bool FolderThere(const std::string& path)
{
    const std::string folder = FolderOf(path);
    struct stat status {};
    return ::stat(folder.empty() ? "." : folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// Whether the regular file at `path` (not a link) already holds exactly `bytes`; if it
/// does, its modification time becomes now, as a new file's would be. What the name holds
/// is learnt from the descriptor, opened so that nothing else there (a FIFO without a
/// writer, a terminal) can make it wait or take it over.
bool AlreadyHolds(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) == bytes.size();
    if (same) {
        std::vector<std::uint8_t> held(bytes.size() + 1);
        same = ReadFrom(fd, held) == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin()) && ::futimens(fd, nullptr) == 0;
    }
    ::close(fd);
    return same;
}

/// A stream connected to the socket at `path`; -1 with errno set.
int ConnectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

namespace platform::detail {

std::error_code WriteAll(SystemFile file, std::span<const std::uint8_t> bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(Fd(file), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return LastError();
        done += static_cast<std::size_t>(put);
    }
    return {};
}

std::error_code CloseStream(SystemFile file)
{
    errno = 0;
    if (::close(Fd(file)) != 0 && errno != EBADF)
        return LastError();
    return {};
}

/// A descriptor open on the device, FIFO or socket that a path names (through any
/// links), or else the file to write whole, the last link followed to the name it holds
/// (a missing name included).
NamedTarget ResolveNamed(const std::string& path)
{
    NamedTarget target;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        errno = 0;
        const int fd = S_ISSOCK(status.st_mode) ? ConnectTo(path) : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        target.stream = FileOf(fd);
        if (fd < 0)
            target.error = LastError();
        return target;
    }
    // The folders on the way are followed by the rename; the last name is followed here.
    target.file = path;
    for (int links = 0; ::lstat(target.file.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++links) {
        char text[PATH_MAX];
        errno = ELOOP;
        const ssize_t length = links < 40 ? ::readlink(target.file.c_str(), text, sizeof text) : -1;
        if (length < 0 || static_cast<std::size_t>(length) == sizeof text) {
            target.error = length < 0 ? LastError() : std::make_error_code(std::errc::filename_too_long);
            return target;
        }
        const std::string to(text, static_cast<std::size_t>(length));
        target.file = to.starts_with('/') ? to : FolderOf(target.file) + to;
    }
    return target;
}

unsigned ProcessNumber()
{
    return static_cast<unsigned>(::getpid());
}

} // namespace platform::detail

namespace engine {

namespace {

/// Whether the last file placed was there already: when one export is run again into the
/// same folder, every file is, and most hold the same bytes as before. Shared by the
/// threads that prepare files and the one that places them; a hint, never a guarantee.
std::atomic<bool> g_lastExisted = false;

/// Set once an unnamed file could not be given a name although its folder is there (no
/// way to link one and no /proc): files then go through a temporary name.
std::atomic<bool> g_noUnnamed = false;

} // namespace

void PreparedFile::Discard()
{
    // An unnamed file goes with its descriptor; a temporary name with its writer.
    if (file_ != platform::SystemFile::None)
        ::close(Fd(file_));
    file_ = platform::SystemFile::None;
    named_.reset();
}

PreparedFile PrepareWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool keepSame)
{
    PreparedFile file;
    // A file that already holds these bytes is left as it is, its time made now: running
    // an export again costs no more than the first time did, and its files are the same.
    // Whether a file is there is learnt from placing the one before, so that a fresh
    // folder costs no extra call a file.
    if (keepSame && g_lastExisted.load(std::memory_order_relaxed) && AlreadyHolds(path, bytes))
        return file;
    g_lastExisted.store(false, std::memory_order_relaxed);
    file.path_ = path;
    // The common case: the bytes go to an unnamed file in the folder, which gets its name
    // only once it is whole. Read and write, so that they can be copied out should it
    // not be named. Where the file system has none, a temporary name.
    const std::string folder = FolderOf(path);
    file.file_ = FileOf(g_noUnnamed.load(std::memory_order_relaxed)
        ? -1
        : ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (file.file_ != platform::SystemFile::None)
        file.error_ = platform::detail::WriteAll(file.file_, bytes);
    else
        file.named_ = platform::detail::WriteThroughName(path, bytes, file.error_);
    if (file.error_)
        file.Discard();
    return file;
}

std::error_code PreparedFile::PlaceAs(std::string path)
{
    if (path_.empty() || error_) {
        Discard();
        return error_;
    }
    path_ = std::move(path);
    if (named_) {
        error_ = named_->CommitAs(path_);
        named_.reset();
        return error_;
    }
    const int fd = Fd(file_);
    bool named = false;
    if (LinkUnnamed(fd, path_) == 0) {
        named = true;
    } else if (errno == EEXIST) {
        g_lastExisted.store(true, std::memory_order_relaxed);
        named = !(error_ = ReplaceWithUnnamed(fd, path_));
    } else if (errno == ENOENT && FolderThere(path_)) {
        // No way to name an unnamed file here (no /proc): the bytes are copied out
        // through a temporary name, and the files after it go that way from the start.
        g_noUnnamed.store(true, std::memory_order_relaxed);
        struct stat status {};
        std::vector<std::uint8_t> bytes;
        errno = 0;
        if (::fstat(fd, &status) != 0)
            error_ = LastError();
        else if (bytes.resize(static_cast<std::size_t>(status.st_size)); ReadFrom(fd, bytes) != bytes.size())
            error_ = LastError();
        Discard();
        if (!error_)
            error_ = WriteWholeFile(path_, bytes);
        return error_;
    } else {
        error_ = LastError();
    }
    errno = 0;
    if (::close(fd) != 0 && !error_) {
        error_ = LastError();
        if (named)
            ::unlink(path_.c_str());
    }
    file_ = platform::SystemFile::None;
    return error_;
}

WholeFileWriter::WholeFileWriter(std::string path) : path_(std::move(path))
{
    errno = 0;
    file_ = FileOf(CreateTemporary(path_, temp_));
    if (file_ == platform::SystemFile::None) {
        error_ = LastError();
        temp_.clear(); // not ours: no file was made under it
    }
}

WholeFileWriter::~WholeFileWriter()
{
    if (file_ != platform::SystemFile::None)
        ::close(Fd(file_));
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

std::error_code WholeFileWriter::Close()
{
    Flush();
    errno = 0;
    if (file_ != platform::SystemFile::None && ::close(Fd(file_)) != 0 && !error_)
        error_ = LastError();
    file_ = platform::SystemFile::None;
    return error_;
}

std::error_code WholeFileWriter::CommitAs(const std::string& path)
{
    Close();
    if (!error_ && std::rename(temp_.c_str(), path.c_str()) != 0)
        error_ = LastError();
    committed_ = !error_;
    if (error_ && !temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    return error_;
}

} // namespace engine
