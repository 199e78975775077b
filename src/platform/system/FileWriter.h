#pragma once
/// Writing a file whole or not at all: the bytes go to a new temporary file in the same
/// folder, which is renamed over the final name only when every write and the close
/// have succeeded. A failed write leaves no partial file and the old file, if any,
/// as it was.
///
/// A file the export names itself (a glyph's file in the output folder) is replaced
/// whatever the name holds: a link or a FIFO there is replaced, never written through.
/// A path the user names (the manifest, the sheet) is taken as the user means it: a link
/// is followed to the file it names, which is replaced whole, and a device, FIFO or
/// socket is written as a stream, every write checked.

#include "SystemFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

class WholeFileWriter;

/// The bytes of a file written whole where no name shows them yet, for Place to give
/// them their name later, on any thread: until then the file of that name, if any,
/// stays as it was, and a file never placed leaves nothing behind when it goes, nor when
/// the process is killed (it is an unnamed file; where the file system has none, a
/// hidden temporary name, which only a kill leaves).
class PreparedFile {
public:
    /// Nothing to place: Place succeeds and does nothing.
    PreparedFile();
    PreparedFile(PreparedFile&& other) noexcept;
    PreparedFile& operator=(PreparedFile&& other) noexcept;
    /// Removes the bytes unless they were placed.
    ~PreparedFile();

    /// Gives the bytes their name, replacing a file of that name: the first failure of
    /// writing them or of naming them, or empty on success. Once only.
    std::error_code Place();

private:
    friend PreparedFile PrepareWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
    void Discard();

    std::string path_;
    platform::SystemFile file_ = platform::SystemFile::None; ///< the unnamed file
    std::unique_ptr<WholeFileWriter> named_; ///< or the temporary name, closed
    std::error_code error_;
};

/// PrepareWholeFile: writes `bytes`, the content the file at `path` is to have, into a
/// file that no name shows yet; the file's Place puts it at `path`. A regular file that
/// already holds exactly these bytes (an export run again into its own folder) is kept,
/// its modification time made now, and there is nothing to place.
PreparedFile PrepareWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

/// WriteWholeFile: makes `bytes` the content of the file at `path`, replacing a file of
/// that name: PrepareWholeFile, then Place. Returns the system's error (empty on
/// success); the temporary file is removed on every failure.
std::error_code WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

/// A file written whole or not at all, a piece at a time: the pieces go to a temporary
/// file beside it, which Commit renames over the final name. Until then the file of
/// that name, if any, stays as it was; without a Commit the temporary file goes.
class WholeFileWriter {
public:
    /// Begins the file at `path` by making its temporary file; Error tells whether that
    /// failed.
    explicit WholeFileWriter(std::string path);
    /// Removes the temporary file unless it was committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    /// The first failure so far; empty while all went well.
    std::error_code Error() const { return error_; }

    /// Appends `bytes`; after a failure it does nothing.
    void Write(std::string_view bytes);

    /// Writes what is left and closes the temporary file: the first failure so far.
    std::error_code Close();

    /// Writes what is left, closes the temporary file and renames it over the final
    /// name. The first failure of any step, or empty on success.
    std::error_code Commit();

private:
    void Flush();

    std::string path_;
    std::string temp_;
    platform::SystemFile file_ = platform::SystemFile::None;
    std::string buffer_;
    std::error_code error_;
    bool committed_ = false;
};

/// Bytes written as they come to a stream: a device, a FIFO, a socket, standard output.
/// Every write is checked and the first failure kept; after it nothing more is written.
class StreamWriter {
public:
    /// Writes to `file`, which it owns and closes.
    explicit StreamWriter(platform::SystemFile file);
    /// Closes the file if Close did not.
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    /// The first failure so far; empty while all went well.
    std::error_code Error() const { return error_; }

    /// Appends `bytes`, written once a few kilobytes are held; after a failure it does
    /// nothing.
    void Write(std::string_view bytes);

    /// Writes what is held; the first failure so far.
    std::error_code Flush();

    /// Writes what is held and closes the file: the first failure of any step. A file
    /// that was never open is no failure as long as nothing was written to it.
    std::error_code Close();

private:
    platform::SystemFile file_;
    std::string buffer_;
    std::error_code error_;
};

/// A file at a path the user named, written a piece at a time: a regular file or a
/// missing name is written whole or not at all (WholeFileWriter); a link is followed to
/// the file it names, which is written so; a device, FIFO or socket (a stream socket,
/// connected to) is written as a stream, never replaced by a file.
class NamedFileWriter {
public:
    /// Begins the file at `path`; Error tells whether that failed.
    explicit NamedFileWriter(const std::string& path);
    ~NamedFileWriter();
    NamedFileWriter(const NamedFileWriter&) = delete;
    NamedFileWriter& operator=(const NamedFileWriter&) = delete;

    /// The first failure so far; empty while all went well.
    std::error_code Error() const;

    /// Appends `bytes`; after a failure it does nothing.
    void Write(std::string_view bytes);

    /// Puts the file in place, or ends the stream: the first failure of any step, or
    /// empty on success.
    std::error_code Commit();

    /// Whether it goes to a stream, which a failure may leave written in part.
    bool Streamed() const { return stream_ != nullptr; }

private:
    std::error_code error_;
    std::unique_ptr<StreamWriter> stream_;
    std::unique_ptr<WholeFileWriter> file_;
};

/// WriteNamedFile: makes `bytes` the content of the file at `path`, a path the user
/// named, as NamedFileWriter writes it; a regular file as WriteWholeFile writes it.
/// Returns the system's error (empty on success).
std::error_code WriteNamedFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace engine
