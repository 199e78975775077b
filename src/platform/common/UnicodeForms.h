#pragma once
/// The forms of Unicode text that both platforms share: UTF-8 and UTF-16 sequences, code
/// points as people write them, and the string list's comparison of ANSI strings, made
/// from the code page's own conversion (CodePage.h).

#include <string>
#include <string_view>
#include <vector>

/// The code points of well-formed UTF-8 text (as the conversions make it).
std::vector<char32_t> CodePoints(std::string_view utf8);

/// The length of the UTF-8 sequence at the start of `bytes` (not empty), taken strictly
/// (no overlong form, surrogate or code point beyond U+10FFFF): its length when it is a
/// whole, valid one; 0 when it is not valid; -1 when it is valid as far as it goes but
/// `bytes` ends inside it.
int Utf8Sequence(std::string_view bytes);

/// The UTF-8 form of a code point.
std::string Utf8Of(char32_t codePoint);

/// The UTF-16 form of a code point: one code unit, or a surrogate pair beyond U+FFFF.
std::u16string Utf16Of(char32_t codePoint);

/// A code point as people write it: "U+" and at least four upper-case hex digits.
std::string CodePointName(char32_t codePoint);

/// The key under which the string list's comparison files an ANSI string: two strings
/// compare equal exactly when their keys are equal. The key is the Unicode form where
/// the bytes have one (so the duplicate codes of CP932 meet), else the bytes themselves.
std::string AnsiCompareKey(std::string_view ansi);

/// CompareStringA for LOCALE_USER_DEFAULT with no flags, reduced to what the string
/// list needs: whether the two strings count as the same entry.
bool AnsiSameText(std::string_view a, std::string_view b);
