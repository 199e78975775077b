#pragma once
/// Text compared as GDI compares face names, and as the program compares option words and
/// file endings: Latin letters without regard to case, every other byte as it is.

#include <algorithm>
#include <string_view>

inline char LatinLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether `a` and `b` are the same text but for the case of Latin letters.
inline bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LatinLower(x) == LatinLower(y); });
}

/// Whether `a` sorts before `b`, Latin letters compared without regard to case (and by
/// case only between names that are otherwise the same).
inline bool NameBefore(std::string_view a, std::string_view b)
{
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LatinLower(x) == LatinLower(y); });
    if (mismatch.first == a.end() || mismatch.second == b.end())
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    const auto x = static_cast<unsigned char>(LatinLower(*mismatch.first));
    const auto y = static_cast<unsigned char>(LatinLower(*mismatch.second));
    return x < y;
}
