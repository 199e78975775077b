// What a path names on POSIX systems.
#include "FileFacts.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<FileKind> KindOfFile(const std::string& path, std::error_code& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    return S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace platform
