#pragma once
/// Writing a file whole or not at all: the bytes go to a new temporary file in the same
/// folder, which is renamed over the final name only when every write and the close
/// have succeeded. A failed write leaves no partial file and the old file, if any,
/// as it was.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

/// WriteWholeFile: makes `bytes` the content of the file at `path`, replacing a file of
/// that name. A regular file that already holds exactly these bytes (an export run again
/// into its own folder) is kept, its modification time made now. Returns the system's
/// error (empty on success); the temporary file is removed on every failure.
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

    /// Writes what is left, closes the temporary file and renames it over the final
    /// name. The first failure of any step, or empty on success.
    std::error_code Commit();

private:
    void Flush();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    std::string buffer_;
    std::error_code error_;
    bool committed_ = false;
};

} // namespace engine
