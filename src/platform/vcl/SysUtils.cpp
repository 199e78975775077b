/*
 * Splits a path at its last delimiter from PathDelimiters, and tests for a folder without
 * throwing, since is_directory's error_code form answers false on a filesystem error.
 */
#include "SysUtils.h"

#include "Utf8Path.h"

#include <system_error>

std::string ExtractFilePath(const std::string& path)
{
    const auto slash = path.find_last_of(PathDelimiters());
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& path)
{
    const auto slash = path.find_last_of(PathDelimiters());
    if (slash == std::string::npos)
        return {};
    // For /list.txt the slash is at 0, so the result is /, not an empty string.
    const bool keepDelimiter = slash == 0 || PathDelimiters().find(path[slash - 1]) != std::string_view::npos;
    return path.substr(0, keepDelimiter ? slash + 1 : slash);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(PathOf(path), error);
}
