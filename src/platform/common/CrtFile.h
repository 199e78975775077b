#pragma once
/// The file under a C run-time stream (CrtStream.cpp): a descriptor that moves bytes
/// unchanged, the stream applying the text-mode rules itself. Each platform gives it in
/// its own CrtFile.cpp. Paths are UTF-8.

#include <cstddef>
#include <cstdint>

namespace crt::file {

/// Opens `path` to read, or to write (created, or emptied when it exists): the descriptor,
/// or -1 with errno set; a folder is refused with EISDIR.
int Open(const char* path, bool writing);

/// Reads up to `size` bytes: how many, 0 at the end of the file, -1 on an error.
std::ptrdiff_t Read(int fd, unsigned char* out, std::size_t size);

/// Writes up to `size` bytes: how many were written (at least one), -1 on an error.
std::ptrdiff_t Write(int fd, const unsigned char* data, std::size_t size);

/// Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END: the new offset, or -1.
std::int64_t Seek(int fd, std::int64_t offset, int origin);

/// Closes the descriptor: 0, or -1 when the close failed.
int Close(int fd);

} // namespace crt::file
