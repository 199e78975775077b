#pragma once
/// A file or stream read from its start to its end in blocks: a list file, a pipe, a
/// FIFO, a device or standard input.

#include "SystemFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InputFile {
public:
    /// Opens the file at `path` to be read. Nothing, with errno set, when it cannot be
    /// opened or looked at.
    static std::unique_ptr<InputFile> Open(const std::string& path);
    /// Standard input, which stays open when this goes. Nothing, with errno set, when it
    /// cannot be looked at.
    static std::unique_ptr<InputFile> StandardInput();

    /// Closes the file (standard input stays open).
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Reads up to `size` bytes into `out`: how many came, 0 at the end, or -1 with errno
    /// set; EINTR when a stop request came while it waited (see StopSignal.h).
    std::ptrdiff_t Read(char* out, std::size_t size);

    /// Whether a read would not wait: bytes or the end are there. A file on disk always
    /// is; so is a stream whose state cannot be learnt.
    bool Ready();

    /// A regular file's size when it was opened; nothing for a stream (a pipe, a FIFO, a
    /// device, a terminal, a socket).
    std::optional<std::int64_t> RegularSize() const { return size_; }

    /// Where the next read begins, in a file that can be read from any place; -1, with
    /// errno set, in one that cannot.
    std::int64_t Position();
    /// Makes the next read begin at `offset`: false, with errno set, when it cannot.
    bool Seek(std::int64_t offset);

private:
    InputFile(SystemFile file, bool owned) : file_(file), owned_(owned) {}
    /// Learns the file's kind and size: false, with errno set, when it cannot.
    bool LookAt();

    SystemFile file_;
    bool owned_;
    std::optional<std::int64_t> size_;
};

} // namespace platform
