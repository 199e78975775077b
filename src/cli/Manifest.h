#pragma once
/// The manifest of an export: a CSV row per glyph file. Written to standard output, or to
/// a device, FIFO or socket, as the rows come; or to a file whole or not at all: an export
/// that fails or stops leaves the file of that name as it was, or describes every file
/// written.

#include "FileWriter.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <system_error>

namespace cli {

class Manifest {
public:
    /// A manifest to `path`, "-" for `out`; Error tells when its file cannot be begun.
    Manifest(const std::string& path, std::ostream& out);

    /// Why the manifest cannot be written; empty while all goes well.
    std::error_code Error() const;

    /// Adds one row: its fields, quoted where CSV needs it.
    void Row(std::initializer_list<std::string> fields);

    /// Puts the file in place; the first failure, or empty on success.
    std::error_code Commit();

    /// Whether it goes to a device, FIFO or socket, which a failure may leave written in
    /// part.
    bool Streamed() const { return file_ && file_->Streamed(); }

private:
    void Put(const std::string& text);

    std::ostream& out_;
    std::unique_ptr<engine::NamedFileWriter> file_;
};

} // namespace cli
