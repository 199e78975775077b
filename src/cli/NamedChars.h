#pragma once
/// Characters named on inkcast-export's command line instead of, or beside, a list:
/// `--chars` values (code points, ranges and literal characters) and `--charset` sets,
/// computed from the standards' codes through glibc's converters, from the code page, or
/// from the face's character map. Both give code points, in the order they are named.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cli {

/// The code points of a --chars value: comma-separated items, each a code point (U+3042,
/// 0x3042), a range of code points (U+3041-U+3093, 0x20-0x7E), a range of two characters
/// (A-Z, ぁ-ん), or a literal character; a comma or a hyphen is written as U+002C or
/// U+002D. A reversed range counts from its lower end; surrogates within a range are
/// passed over. Nothing, with `error` set, for a value that is not one of these.
std::optional<std::vector<char32_t>> CharsOfItems(const std::string& items, std::string& error);

/// The code points of a named set, each once, in its standard's code order:
///   "ascii"    U+0020 to U+007E;
///   "latin1"   U+0020 to U+007E and U+00A0 to U+00FF;
///   "cp1252"   the bytes 0x20 to 0xFF that glibc's CP1252 converter maps, DEL (0x7F) left out;
///   "gb2312"   the codes of GB 2312 (EUC-CN) that glibc's GB2312 converter maps;
///   "big5"     the codes of Big5 that glibc's BIG5 converter maps, but its user-defined
///              area, which glibc gives private-use code points;
///   "ksx1001"  the codes of KS X 1001 (EUC-KR) that glibc's EUC-KR converter maps: its
///              symbol, jamo and letter rows, its Hangul and its hanja;
///   "hangul"   the 11,172 Hangul syllables U+AC00 to U+D7A3;
///   "font"     what `faceCodePoints` gives: every code point the face maps, in code point order;
/// and for code page 932 the JIS X 0208 sets "kana" (its rows 4 and 5, hiragana and
/// katakana), "jis0208" (rows 1 to 8 and 16 to 84), "jis-level1" (rows 16 to 47) and
/// "jis-level2" (rows 48 to 84), as code page 932 maps them. Nothing, with `error` set, for
/// another name, a JIS set under another code page, or a face that maps no code point.
std::optional<std::vector<char32_t>> CharsOfSet(const std::string& name, std::string& error,
                                               const std::function<std::vector<char32_t>()>& faceCodePoints);

} // namespace cli
