#pragma once
/// Face names' vertical forms: "@" in front of a face's name asks for the face that sets
/// double-byte characters for vertical text.

#include <string_view>

/// Whether a face name asks for the vertical form of its face: it begins with "@".
inline bool IsVerticalFaceName(std::string_view name)
{
    return !name.empty() && name.front() == '@';
}

/// The face name without the "@" of a vertical form.
inline std::string_view HorizontalFaceName(std::string_view name)
{
    return IsVerticalFaceName(name) ? name.substr(1) : name;
}
