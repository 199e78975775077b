/*
 * Writes the manifest as CSV: to a NamedFileWriter for a path, or straight to the given stream for
 * "-". The constructor puts the header, so every manifest starts with it. Row joins quoted fields,
 * and Error and Commit report the file writer's state, which is always empty for a stream.
 */
#include "Manifest.h"

#include <ostream>

namespace cli {

namespace {

constexpr const char* kHeader = "file,character,code_point,bytes,left,width,height,ascent,descent,advance,missing,outcome,face\n";

/// A field of the manifest, quoted where CSV needs it.
std::string Csv(const std::string& field)
{
    // A field holding a comma, a quote or a line break is quoted, with its quotes doubled, so a"b
    // becomes "a""b".
    if (field.find_first_of(",\"\n\r") == std::string::npos)
        return field;
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace

Manifest::Manifest(const std::string& path, std::ostream& out)
    : out_(out), file_(path == "-" ? nullptr : std::make_unique<engine::NamedFileWriter>(path))
{
    Put(kHeader);
}

std::error_code Manifest::Error() const
{
    return file_ ? file_->Error() : std::error_code();
}

void Manifest::Put(const std::string& text)
{
    if (file_)
        file_->Write(text);
    else
        out_ << text;
}

void Manifest::Row(std::initializer_list<std::string> fields)
{
    std::string row;
    for (const std::string& field : fields)
        row += Csv(field) + ",";
    // The last field's trailing comma becomes the row's newline.
    row.back() = '\n';
    Put(row);
}

std::error_code Manifest::Commit()
{
    return file_ ? file_->Commit() : std::error_code();
}

} // namespace cli
