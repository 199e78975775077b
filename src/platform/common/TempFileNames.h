#pragma once
/// The form of the names that GetTempFileNameA makes: its prefix, one to four hex digits
/// of its number, ".tmp".

#include "LatinCase.h"

#include <algorithm>
#include <string_view>

/// Whether `name` (without its folder) has that form for `prefix`; with `anyCase`, Latin
/// letters match in either case, otherwise the hex digits are upper case.
inline bool HasTempFileForm(std::string_view name, std::string_view prefix, bool anyCase)
{
    const std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.size() > prefix.size() + 4 + suffix.size())
        return false;
    const auto same = [anyCase](std::string_view a, std::string_view b) { return anyCase ? SameName(a, b) : a == b; };
    if (!same(name.substr(0, prefix.size()), prefix) || !same(name.substr(name.size() - suffix.size()), suffix))
        return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [anyCase](char c) {
        const char letter = anyCase ? static_cast<char>(LatinLower(c) - 'a' + 'A') : c;
        return (c >= '0' && c <= '9') || (letter >= 'A' && letter <= 'F');
    });
}
