// The part of writing files whole that is the same on every system: holding the bytes
// until they are written, and where a path the user named leads them. The system's own
// part is in posix/ or windows/.
#include "FileWriter.h"

#include "FileCalls.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

// Views the text's chars as bytes without copying; the span is good only while the text's storage
// is.
std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

} // namespace engine

namespace platform::detail {

std::string FolderOf(const std::string& path)
{
    // Only '/' counts as a separator here; e.g. "out/a.png" gives "out/", and "a.png" gives "".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TemporaryName(const std::string& path, unsigned attempt)
{
    // The process number and the clock reading are taken once, on the first call; the atomic
    // serial changes with every call, even from several threads.
    static const unsigned process = ProcessNumber();
    static const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    static std::atomic<unsigned long long> serial = 0;
    char name[64];
    // E.g. process 0x1a2b, serial 3 and attempt 1 give ".inkcast-1a2b-<stamp>-4.tmp" in the path's
    // folder; the leading dot hides it on POSIX systems.
    std::snprintf(name, sizeof name, ".inkcast-%x-%llx-%x.tmp", process, stamp, static_cast<unsigned>(serial++ + attempt));
    return FolderOf(path) + name;
}

std::unique_ptr<engine::WholeFileWriter> WriteThroughName(const std::string& path, std::span<const std::uint8_t> bytes,
                                                          std::error_code& error)
{
    // The writer makes its temporary file when it is built; Close flushes and closes it without
    // renaming, so the rename is left to Commit.
    auto writer = std::make_unique<engine::WholeFileWriter>(path);
    writer->Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    error = writer->Close();
    return writer;
}

} // namespace platform::detail

namespace engine {

PreparedFile::PreparedFile() = default;

// Exchanging the handle for None leaves the moved-from object with no file of its own.
PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : path_(std::move(other.path_)), file_(std::exchange(other.file_, platform::SystemFile::None)), named_(std::move(other.named_)),
      error_(other.error_)
{
}

PreparedFile& PreparedFile::operator=(PreparedFile&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held is released first, before it takes the other's file.
        Discard();
        path_ = std::move(other.path_);
        file_ = std::exchange(other.file_, platform::SystemFile::None);
        named_ = std::move(other.named_);
        error_ = other.error_;
    }
    return *this;
}

PreparedFile::~PreparedFile()
{
    Discard();
}

std::error_code PreparedFile::Place()
{
    return PlaceAs(path_);
}

std::error_code WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    return PrepareWholeFile(path, bytes).Place();
}

std::error_code WholeFileWriter::Commit()
{
    return CommitAs(path_);
}

void WholeFileWriter::Flush()
{
    // After a failure the held bytes are dropped unwritten, and Write adds nothing more, so no
    // bytes land after a gap.
    if (!error_ && !buffer_.empty())
        error_ = platform::detail::WriteAll(file_, AsBytes(buffer_));
    buffer_.clear();
}

void WholeFileWriter::Write(std::string_view bytes)
{
    if (error_)
        return;
    buffer_.append(bytes);
    // Pieces collect until 64 KiB are held, so the system sees few large writes; e.g. ten 8 KiB
    // pieces flush on the eighth.
    if (buffer_.size() >= 64 * 1024)
        Flush();
}

StreamWriter::StreamWriter(platform::SystemFile file) : file_(file)
{
}

StreamWriter::~StreamWriter()
{
    // Closing here drops the error; Close is the way to learn it.
    if (file_ != platform::SystemFile::None)
        platform::detail::CloseStream(file_);
}

void StreamWriter::Write(std::string_view bytes)
{
    // As much as a pipe takes at once, so that the reader has the text about as soon as
    // it is made.
    constexpr std::size_t kHeld = 4096;
    if (error_)
        return;
    // A piece waits while the total stays below 4096. Otherwise the held bytes go first and then
    // the piece directly, which keeps their order without copying it; e.g. 4000 held plus 200 new
    // writes 4000 and then 200.
    if (buffer_.size() + bytes.size() < kHeld) {
        buffer_.append(bytes);
        return;
    }
    if (!Flush())
        error_ = platform::detail::WriteAll(file_, AsBytes(bytes));
}

std::error_code StreamWriter::Flush()
{
    if (!error_ && !buffer_.empty())
        error_ = platform::detail::WriteAll(file_, AsBytes(buffer_));
    buffer_.clear();
    return error_;
}

std::error_code StreamWriter::Close()
{
    Flush();
    // A close failure is kept only when nothing failed before, and the handle is cleared so the
    // destructor does not close it again.
    if (file_ != platform::SystemFile::None) {
        const std::error_code closed = platform::detail::CloseStream(file_);
        if (closed && !error_)
            error_ = closed;
        file_ = platform::SystemFile::None;
    }
    return error_;
}

NamedFileWriter::NamedFileWriter(const std::string& path)
{
    const platform::detail::NamedTarget target = platform::detail::ResolveNamed(path);
    // An error leaves both writers null, a stream gets a StreamWriter, and anything else gets a
    // WholeFileWriter for the file that ResolveNamed returned.
    if (target.error)
        error_ = target.error;
    else if (target.stream != platform::SystemFile::None)
        stream_ = std::make_unique<StreamWriter>(target.stream);
    else
        file_ = std::make_unique<WholeFileWriter>(target.file);
}

NamedFileWriter::~NamedFileWriter() = default;

std::error_code NamedFileWriter::Error() const
{
    // The constructor sets exactly one of error_, stream_ and file_, so file_ is reached only when
    // it exists.
    return error_ ? error_ : stream_ ? stream_->Error() : file_->Error();
}

void NamedFileWriter::Write(std::string_view bytes)
{
    if (stream_)
        stream_->Write(bytes);
    else if (file_)
        file_->Write(bytes);
}

std::error_code NamedFileWriter::Commit()
{
    // A stream is only closed, never renamed; a whole file is committed over its name.
    return error_ ? error_ : stream_ ? stream_->Close() : file_->Commit();
}

std::error_code WriteNamedFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const platform::detail::NamedTarget target = platform::detail::ResolveNamed(path);
    if (target.error)
        return target.error;
    // With no stream the resolved file is written whole, as WriteWholeFile writes it.
    if (target.stream == platform::SystemFile::None)
        return WriteWholeFile(target.file, bytes);
    StreamWriter stream(target.stream);
    stream.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return stream.Close();
}

} // namespace engine
