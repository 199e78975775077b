#pragma once
/// What a path names, without opening it (which could wait, for a FIFO's writer).

#include <optional>
#include <string>
#include <system_error>

namespace platform {

enum class FileKind {
    Regular, ///< a file of bytes on a disk
    Folder,
    Other, ///< a device, a FIFO, a socket
};

/// What `path` names, its links followed. Nothing, with `error` set, when there is
/// nothing there or it cannot be looked at.
std::optional<FileKind> KindOfFile(const std::string& path, std::error_code& error);

} // namespace platform
