#pragma once
/// What a path names, without opening it (which could wait, for a FIFO's writer), and
/// which file it shows.

#include <compare>
#include <cstdint>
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

/// The identity of a file, the same under every name that shows it: its volume and its
/// number there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

/// Which file a name shows, and when that file was last modified (nanoseconds since
/// 1970, as finely as the file system keeps it).
struct FileStamp {
    FileIdentity identity;
    std::int64_t modified = 0;
};

/// StampOf: the stamp of the file at `path` (a link itself, not followed); nothing when
/// no file is there or it cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

/// RemoveFile: removes the file at `path` (a link itself, not what it leads to): false
/// when it cannot.
bool RemoveFile(const std::string& path);

} // namespace platform
