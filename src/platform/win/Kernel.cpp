#include "Kernel.h"

#include "TempFileNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <thread>
#include <unistd.h>

namespace {

/// A file that CreateFileA opened: its descriptor, which holds the lock, and its full path.
struct OpenFile {
    int fd;
    std::string path;
    bool deleteOnClose;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

BOOL DeleteFileA(const char* path)
{
    struct stat st {};
    if (path == nullptr || ::lstat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return ::unlink(path) == 0 ? TRUE : FALSE;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // The clock ticks every millisecond, as Windows' does for a program that paces itself
    // in milliseconds, and the pause ends on a tick: the rest of the current one, then
    // milliseconds - 1 more. The kernel's default slack (50 µs) would make every pause
    // end late; the thread asks for none.
    thread_local const bool precise = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    static_cast<void>(precise);
    constexpr long kTick = 1'000'000; // nanoseconds
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ticks = (static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec) / kTick + milliseconds;
    const timespec until {static_cast<time_t>(ticks * kTick / 1'000'000'000LL), static_cast<long>(ticks * kTick % 1'000'000'000LL)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer, std::size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return 0;
    buffer[0] = '\0';
    if (folder == nullptr || prefix == nullptr || unique != 0)
        return 0;
    std::string dir(folder);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    const std::string pre = std::string(prefix).substr(0, 3);
    // Start from a number that differs between processes and calls, then walk the
    // 16-bit space the way the Windows service does.
    static std::atomic<unsigned> counter = 0;
    const unsigned start = static_cast<unsigned>(::getpid() * 31 + std::chrono::steady_clock::now().time_since_epoch().count() + counter++);
    for (unsigned i = 0; i < 0xFFFF; ++i) {
        const UINT number = static_cast<UINT>(((start + i) % 0xFFFF) + 1);
        char name[32];
        std::snprintf(name, sizeof name, "%X.tmp", number);
        const std::string path = dir + pre + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        ::close(fd);
        if (path.size() + 1 > bufferSize) {
            ::unlink(path.c_str());
            return 0;
        }
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return number;
    }
    return 0;
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile)
{
    const bool deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    if (path == nullptr || access == 0 || (access & ~(GENERIC_READ | DELETE)) != 0
        || (shareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE)) != 0 || security != nullptr || disposition != OPEN_EXISTING
        || (flags & ~(FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE)) != 0 || (deleteOnClose && (access & DELETE) == 0)
        || templateFile != nullptr)
        return INVALID_HANDLE_VALUE;
    // Only a regular file is opened: opening a device or a FIFO could wait or act.
    struct stat named {};
    if (::lstat(path, &named) != 0 || !S_ISREG(named.st_mode))
        return INVALID_HANDLE_VALUE;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (ec || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    const int lock = shareMode == 0 || (access & DELETE) != 0 ? LOCK_EX : LOCK_SH;
    struct stat held {};
    if (::flock(fd, lock | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(path, &named) != 0 || !SameFile(held, named)
        // Deleting is for the file's owner, as a user's files are kept on Windows, even
        // where this process could delete another user's (root in /tmp).
        || ((access & DELETE) != 0 && held.st_uid != ::geteuid())) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return new OpenFile {fd, full.string(), deleteOnClose};
}

BOOL CloseHandle(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    const std::unique_ptr<OpenFile> file(static_cast<OpenFile*>(handle));
    // Deleted while the lock still keeps every other Inkcast from it.
    struct stat held {};
    struct stat named {};
    if (file->deleteOnClose && ::fstat(file->fd, &held) == 0 && ::lstat(file->path.c_str(), &named) == 0 && SameFile(held, named))
        ::unlink(file->path.c_str());
    return ::close(file->fd) == 0 ? TRUE : FALSE;
}

std::string ExecutablePath()
{
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, static_cast<std::size_t>(n));
}

std::string UserTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return (tmp != nullptr && *tmp != '\0') ? std::string(tmp) : std::string("/tmp");
}

namespace {

/// The first number of the file `path`, or nothing (as for "max").
std::optional<std::uint64_t> NumberIn(const std::string& path)
{
    std::ifstream in(path);
    std::uint64_t number = 0;
    if (in >> number)
        return number;
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> AvailableMemory()
{
    std::optional<std::uint64_t> available;
    std::ifstream info("/proc/meminfo");
    for (std::string key; info >> key;) {
        std::uint64_t kilobytes = 0;
        if (key == "MemAvailable:" && info >> kilobytes) {
            available = kilobytes * 1024;
            break;
        }
        info.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    // The limit of each control group the process is in, and of their parents: what is
    // left under it (version 2 of the control groups, or the memory controller of 1).
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const std::size_t colon = line.find(':');
        const std::size_t second = line.find(':', colon + 1);
        if (colon == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = "," + line.substr(colon + 1, second - colon - 1) + ",";
        const bool unified = controllers == ",,";
        if (!unified && controllers.find(",memory,") == std::string::npos)
            continue;
        const std::string root = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        for (std::string group = line.substr(second + 1);;) {
            const std::string folder = root + (group == "/" ? std::string() : group);
            const std::optional<std::uint64_t> limit = NumberIn(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
            const std::optional<std::uint64_t> used = NumberIn(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
            if (limit && used) {
                const std::uint64_t left = *limit > *used ? *limit - *used : 0;
                available = available ? std::min(*available, left) : left;
            }
            const std::size_t slash = group.rfind('/');
            if (slash == std::string::npos || group == "/")
                break;
            group = slash == 0 ? "/" : group.substr(0, slash);
        }
    }
    return available;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t p = product < 0 ? -product : product;
    const std::int64_t d = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t q = (p + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

bool IsTempFileName(std::string_view name, std::string_view prefix)
{
    return HasTempFileForm(name, prefix, false);
}
