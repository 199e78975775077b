// What a path names on POSIX systems.
#include "FileFacts.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

std::optional<FileKind> KindOfFile(const std::string& path, std::error_code& error)
{
    struct stat st {};
    // stat follows links, so a link reports what it leads to, and a dangling one fails with its
    // errno.
    if (::stat(path.c_str(), &st) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // A device, FIFO or socket is Other.
    return S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}

} // namespace platform
