#pragma once
/// Paths named in UTF-8, as the program names every file, and std::filesystem's paths,
/// whose narrow strings are in the ANSI code page on Windows.

#include <filesystem>
#include <string>
#include <string_view>

/// The path that `utf8` names.
inline std::filesystem::path PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The UTF-8 form of `path`.
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// The characters that end a folder's name in a path: "/", and on Windows "\" too.
inline std::string_view PathDelimiters()
{
    return std::filesystem::path::preferred_separator == '/' ? std::string_view("/") : std::string_view("\\/");
}
