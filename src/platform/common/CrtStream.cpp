/*
 * Implements fopen-like streams over four kinds of backing: a file descriptor from crt::file,
 * bytes held in memory, a caller's string sink, or a ByteSource callback, all through one Stream
 * with one byte buffer. Reading refills the buffer, and Get applies text mode: carriage returns
 * are dropped and Ctrl-Z ends the stream. Writing appends to the buffer, adding a CR before each
 * LF in text mode, and flushes at kBufferSize and in fclose. bufferStart is the offset of
 * buffer[0], which ftell and fseek rely on. The open functions allocate each stream and fclose
 * frees it.
 */
#include "CrtStream.h"

#include "CrtFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace crt {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr unsigned char kCtrlZ = 0x1A;
} // namespace

struct Stream {
    int fd = -1; // -1 for a stream over bytes in memory, all in `buffer`, from `source` or to `sink`
    // Set only by OpenSource; Fill prefers it over the descriptor.
    ByteSource source;
    // Not owned: the string must outlive the stream.
    std::string* sink = nullptr;
    bool writing = false;
    bool text = true;
    // Stays set until fseek clears it, so every later read returns EOF.
    bool eof = false;
    bool error = false;
    std::vector<unsigned char> buffer;
    std::size_t index = 0;   // next unread byte of buffer (reading)
    std::int64_t bufferStart = 0; // file offset of buffer[0]

    /// Refills the read buffer; false at the end of the file or on error.
    bool Fill()
    {
        // A memory stream already holds all its bytes in buffer, so at its end there is nothing to
        // refill.
        if (fd < 0 && !source)
            return false;
        // Moves past the consumed buffer before it is overwritten, so ftell stays right.
        bufferStart += static_cast<std::int64_t>(buffer.size());
        buffer.resize(kBufferSize);
        index = 0;
        const std::ptrdiff_t got = source ? source(buffer.data(), buffer.size()) : file::Read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            buffer.clear();
            if (got < 0)
                error = true;
            return false;
        }
        buffer.resize(static_cast<std::size_t>(got));
        return true;
    }

    /// The next byte as the mode delivers it, or EOF.
    int Get()
    {
        for (;;) {
            if (eof)
                return EOF;
            if (index >= buffer.size() && !Fill()) {
                eof = true;
                return EOF;
            }
            unsigned char c = buffer[index];
            // The Ctrl-Z is not consumed; the bytes after it are never returned unless fseek moves
            // past it.
            if (text && c == kCtrlZ) {
                eof = true; // Ctrl-Z ends a text file; the byte stays unread
                return EOF;
            }
            ++index;
            // Every CR is dropped, not only before LF: "a\r\nb" reads as "a\nb", and a lone CR
            // vanishes too.
            if (text && c == '\r')
                continue;
            return c;
        }
    }

    bool FlushWrites()
    {
        // A sink takes the whole buffer and cannot fail.
        if (sink != nullptr) {
            sink->append(buffer.begin(), buffer.end());
            bufferStart += static_cast<std::int64_t>(buffer.size());
            buffer.clear();
            return true;
        }
        std::size_t done = 0;
        while (done < buffer.size()) {
            const std::ptrdiff_t put = file::Write(fd, buffer.data() + done, buffer.size() - done);
            // A write of zero bytes counts as failure, so the loop cannot spin. The unwritten
            // bytes are dropped.
            if (put <= 0) {
                error = true;
                buffer.clear();
                return false;
            }
            done += static_cast<std::size_t>(put);
        }
        bufferStart += static_cast<std::int64_t>(buffer.size());
        buffer.clear();
        return true;
    }

    bool Put(const unsigned char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            // Text mode writes "\n" as "\r\n"; the CR also counts toward the flush size.
            if (text && data[i] == '\n')
                buffer.push_back('\r');
            buffer.push_back(data[i]);
            if (buffer.size() >= kBufferSize && !FlushWrites())
                return false;
        }
        // A failure from an earlier flush still fails this call.
        return !error;
    }
};

Stream* fopen(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string m(mode);
    bool writing;
    bool text;
    // Only read and write modes exist; append and update modes are refused with EINVAL.
    if (m == "r" || m == "rt" || m == "rb") {
        writing = false;
    } else if (m == "w" || m == "wt" || m == "wb") {
        writing = true;
    } else {
        errno = EINVAL;
        return nullptr;
    }
    text = m.find('b') == std::string::npos;
    if (*path == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = file::Open(path, writing);
    // errno is left as Open set it.
    if (fd < 0)
        return nullptr;
    auto* s = new Stream;
    s->fd = fd;
    s->writing = writing;
    s->text = text;
    if (writing)
        s->buffer.reserve(kBufferSize + 2);
    return s;
}

Stream* OpenMemory(std::string bytes, const char* mode)
{
    const std::string m(mode ? mode : "");
    if (m != "r" && m != "rt" && m != "rb") {
        errno = EINVAL;
        return nullptr;
    }
    auto* s = new Stream;
    s->text = m != "rb";
    // fd stays -1 and there is no source, so Fill reports the end once index reaches the size.
    s->buffer.assign(bytes.begin(), bytes.end());
    return s;
}

Stream* OpenMemoryOutput(std::string& bytes, const char* mode)
{
    const std::string m(mode ? mode : "");
    if (m != "w" && m != "wt" && m != "wb") {
        errno = EINVAL;
        return nullptr;
    }
    auto* s = new Stream;
    s->writing = true;
    s->text = m != "wb";
    s->sink = &bytes;
    return s;
}

Stream* OpenSource(ByteSource source, const char* mode)
{
    const std::string m(mode ? mode : "");
    if (!source || (m != "r" && m != "rt" && m != "rb")) {
        errno = EINVAL;
        return nullptr;
    }
    auto* s = new Stream;
    s->text = m != "rb";
    s->source = std::move(source);
    return s;
}

int fclose(Stream* stream)
{
    if (stream == nullptr)
        return EOF;
    bool ok = true;
    // A failed flush or close still frees the stream, and the caller gets EOF.
    if (stream->writing)
        ok = stream->FlushWrites();
    if (stream->fd >= 0 && file::Close(stream->fd) != 0)
        ok = false;
    ok = ok && !(stream->writing && stream->error);
    delete stream;
    return ok ? 0 : EOF;
}

char* fgets(char* buffer, int size, Stream* stream)
{
    if (stream == nullptr || stream->writing || buffer == nullptr || size <= 0)
        return nullptr;
    int n = 0;
    // Stops one short of `size` to leave room for the terminating NUL. A size of 1 reads nothing
    // and returns null.
    while (n < size - 1) {
        int c = stream->Get();
        if (c == EOF)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // A read error returns null even when some bytes were read.
    if (n == 0 || stream->error)
        return nullptr;
    buffer[n] = '\0';
    return buffer;
}

int fgetc(Stream* stream)
{
    if (stream == nullptr || stream->writing)
        return EOF;
    return stream->Get();
}

int fprintf(Stream* stream, const char* format, ...)
{
    if (stream == nullptr || !stream->writing)
        return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The copy is used up in measuring, which leaves `args` for the real formatting.
    va_copy(copy, args);
    int len = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (len < 0) {
        va_end(args);
        return -1;
    }
    std::vector<char> text(static_cast<std::size_t>(len) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Only the len characters are sent, not the NUL.
    if (!stream->Put(reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::size_t>(len)))
        return -1;
    return len;
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, Stream* stream)
{
    if (stream == nullptr || !stream->writing || size == 0)
        return 0;
    // The result is all or nothing: count, or 0 if any write failed.
    if (!stream->Put(static_cast<const unsigned char*>(data), size * count))
        return 0;
    return count;
}

int fseek(Stream* stream, std::int64_t offset, int origin)
{
    // Sources and sinks cannot seek.
    if (stream == nullptr || stream->source || stream->sink != nullptr)
        return -1;
    if (stream->fd < 0) {
        const auto size = static_cast<std::int64_t>(stream->buffer.size());
        // A memory stream seeks within its buffer, anywhere from 0 to its size.
        const std::int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_END ? size : static_cast<std::int64_t>(stream->index);
        if (base + offset < 0 || base + offset > size)
            return -1;
        stream->index = static_cast<std::size_t>(base + offset);
        stream->eof = false;
        return 0;
    }
    if (stream->writing) {
        if (!stream->FlushWrites())
            return -1;
    } else if (origin == SEEK_CUR) {
        offset += stream->bufferStart + static_cast<std::int64_t>(stream->index);
        origin = SEEK_SET;
    }
    const std::int64_t at = file::Seek(stream->fd, offset, origin);
    if (at < 0)
        return -1;
    // The buffer no longer matches the new offset, so it is dropped and the next read refills it.
    stream->buffer.clear();
    stream->index = 0;
    stream->bufferStart = at;
    stream->eof = false;
    return 0;
}

std::int64_t ftell(Stream* stream)
{
    if (stream == nullptr)
        return -1;
    // While writing, buffered bytes count as written, including the CRs that text mode added.
    return stream->bufferStart + static_cast<std::int64_t>(stream->writing ? stream->buffer.size() : stream->index);
}

int ferror(Stream* stream)
{
    return stream != nullptr && stream->error ? 1 : 0;
}

} // namespace crt
