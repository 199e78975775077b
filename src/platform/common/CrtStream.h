#pragma once
/// The C run-time library's buffered file streams with the Windows text-mode rules:
/// reading in text mode drops every CR and ends at the first Ctrl-Z; writing in text
/// mode writes each LF as CR LF; binary mode moves bytes unchanged. Positions are
/// exact byte offsets in the file. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace crt {

/// An open stream. A handle is null exactly when its file is closed.
struct Stream;

/// fopen: modes "r"/"rt"/"rb" (read), "w"/"wt"/"wb" (create or empty, then write).
/// A mode without "b" is text mode. Fails (null, errno set) for a missing file, a
/// folder, a file that cannot be read or written, or a mode this layer does not know.
Stream* fopen(const char* path, const char* mode);

/// Opens a read stream over `bytes` held in memory, with the rules of `mode` ("rt" or
/// "rb"), as if they were the contents of a file.
Stream* OpenMemory(std::string bytes, const char* mode);

/// Opens a write stream with the rules of `mode` ("w"/"wt" or "wb") whose bytes go to
/// the end of `bytes` instead of a file: all of them once fclose has returned, as a file
/// holds them. `bytes` must outlive the stream. It cannot seek.
Stream* OpenMemoryOutput(std::string& bytes, const char* mode);

/// Where a stream's bytes come from: fills `out` with up to `size` bytes and returns how
/// many, 0 at the end of the bytes, or -1 on a read error.
using ByteSource = std::function<std::ptrdiff_t(unsigned char* out, std::size_t size)>;

/// Opens a read stream over the bytes that `source` delivers a piece at a time, with the
/// rules of `mode` ("rt" or "rb"), as if they were the contents of a file; ftell counts
/// the bytes delivered. It cannot seek.
Stream* OpenSource(ByteSource source, const char* mode);

/// fclose: flushes and closes; 0 on success, EOF when a write or the close failed.
/// The stream is released in either case.
int fclose(Stream* stream);

/// fgets: reads at most size - 1 bytes, stopping after the first LF, which is kept, and
/// puts a NUL behind them. Null when no byte was left or on a read error.
char* fgets(char* buffer, int size, Stream* stream);

/// fgetc: the next byte (0 to 255), or EOF at the end of the file or on a read error.
int fgetc(Stream* stream);

/// fprintf: formats as the C library does and writes the result; the count of
/// characters formatted, or a negative value on failure.
int fprintf(Stream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// fwrite: writes count items of size bytes; the count of whole items written.
std::size_t fwrite(const void* data, std::size_t size, std::size_t count, Stream* stream);

/// fseek with SEEK_SET, SEEK_CUR or SEEK_END: 0 on success. Clears the end-of-file state.
int fseek(Stream* stream, std::int64_t offset, int origin);

/// ftell: the byte offset in the file of the next byte to be read or written; -1 on failure.
std::int64_t ftell(Stream* stream);

/// ferror: non-zero once a read or write on the stream has failed.
int ferror(Stream* stream);

} // namespace crt
