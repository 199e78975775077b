#pragma once
/// Characters named on inkcast-export's command line instead of, or beside, a list:
/// `--chars` values (code points, ranges and literal characters) and `--charset` sets
/// computed from the code page. Both become UTF-8 text, one character a line, which is
/// then read as a UTF-8 list is.

#include <optional>
#include <string>

namespace cli {

/// The characters of a --chars value, one a line in UTF-8: comma-separated items, each a
/// code point (U+3042, 0x3042), a range of code points (U+3041-U+3093, 0x20-0x7E), a
/// range of two characters (A-Z, ぁ-ん), or a literal character; a comma or a hyphen is
/// written as U+002C or U+002D. A reversed range counts from its lower end; the line
/// break U+000A, which cannot be a line's character, is left out. Nothing, with `error`
/// set, for a value that is not one of these.
std::optional<std::string> CharsOfItems(const std::string& items, std::string& error);

/// The characters of a named set, one a line in UTF-8, computed from the ANSI code page:
/// "ascii" (0x21 to 0x7E), and for code page 932 the JIS X 0208 sets "kana" (its rows 4 and
/// 5, hiragana and katakana), "jis0208" (rows 1 to 8 and 16 to 84), "jis-level1" (rows 16
/// to 47) and "jis-level2" (rows 48 to 84), as code page 932 maps them. Nothing, with
/// `error` set, for another name or a JIS set under another code page.
std::optional<std::string> CharsOfSet(const std::string& name, std::string& error);

} // namespace cli
