#include "NamedChars.h"

#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace cli {

namespace {

/// The most code points one --chars value may name, so that a slip such as
/// U+0000-U+10FFFF stays a list a user meant.
constexpr char32_t kMostCodePoints = 0x30000;

/// The code points of UTF-8 text; nothing when it is not UTF-8.
std::optional<std::vector<char32_t>> CodePointsOf(const std::string& text)
{
    if (!ConvertToUtf8(text, "UTF-8"))
        return std::nullopt;
    return CodePoints(text);
}

bool IsValidCodePoint(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

/// A code point written as U+XXXX or 0xXXXX; nothing for anything else.
std::optional<char32_t> NumberedCodePoint(const std::string& text)
{
    std::string digits;
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+')
        digits = text.substr(2);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        digits = text.substr(2);
    else
        return std::nullopt;
    if (digits.empty() || digits.size() > 6
        || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    return static_cast<char32_t>(std::stoul(digits, nullptr, 16));
}

/// One end of a range or a single item: a numbered code point or one literal character.
std::optional<char32_t> CodePointOfItem(const std::string& text)
{
    if (const auto numbered = NumberedCodePoint(text))
        return numbered;
    const auto points = CodePointsOf(text);
    if (points && points->size() == 1)
        return points->front();
    return std::nullopt;
}

/// Shift-JIS bytes of JIS X 0208 row `row`, cell `cell` (1 to 94 each).
std::string ShiftJisOf(int row, int cell)
{
    const int j1 = row + 0x20;
    const int j2 = cell + 0x20;
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    const int s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
    return {static_cast<char>(s1), static_cast<char>(s2)};
}

/// The characters of the given JIS X 0208 rows that code page 932 maps, a line each.
std::string JisRows(std::initializer_list<std::pair<int, int>> rows)
{
    std::string out;
    for (const auto& [first, last] : rows) {
        for (int row = first; row <= last; ++row) {
            for (int cell = 1; cell <= 94; ++cell) {
                if (const auto utf8 = AnsiToUtf8(ShiftJisOf(row, cell)))
                    out += *utf8 + "\n";
            }
        }
    }
    return out;
}

} // namespace

std::optional<std::string> CharsOfItems(const std::string& items, std::string& error)
{
    std::string out;
    char32_t named = 0;
    std::size_t start = 0;
    while (start <= items.size()) {
        const std::size_t comma = std::min(items.find(',', start), items.size());
        const std::string item = items.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) {
            error = "\"" + items + "\" has an empty item; a comma is written U+002C";
            return std::nullopt;
        }
        // A hyphen with something on both sides makes a range; a lone hyphen is U+002D.
        const std::size_t hyphen = item.find('-', 1);
        char32_t first = 0;
        char32_t last = 0;
        if (hyphen != std::string::npos && hyphen + 1 < item.size()) {
            const auto from = CodePointOfItem(item.substr(0, hyphen));
            const auto to = CodePointOfItem(item.substr(hyphen + 1));
            if (!from || !to) {
                error = "\"" + item + "\" is not a range: write U+3041-U+3093, 0x20-0x7E or A-Z (a hyphen itself is U+002D)";
                return std::nullopt;
            }
            first = std::min(*from, *to);
            last = std::max(*from, *to);
        } else {
            const auto single = CodePointOfItem(item);
            if (!single) {
                error = "\"" + item + "\" is not a character: write one character, U+3042 or 0x3042";
                return std::nullopt;
            }
            first = last = *single;
        }
        if (!IsValidCodePoint(first) || !IsValidCodePoint(last)) {
            error = "\"" + item + "\" names no Unicode character";
            return std::nullopt;
        }
        named += last - first + 1;
        if (named > kMostCodePoints) {
            error = "\"" + items + "\" names more than " + std::to_string(kMostCodePoints) + " code points";
            return std::nullopt;
        }
        for (char32_t cp = first; cp <= last; ++cp) {
            // A line break would make an empty line, not a character; the list's reading
            // passes blank lines over anyway.
            if (IsValidCodePoint(cp) && cp != U'\n')
                out += Utf8Of(cp) + "\n";
        }
        if (comma == items.size())
            break;
    }
    return out;
}

std::optional<std::string> CharsOfSet(const std::string& name, std::string& error)
{
    if (name == "ascii") {
        std::string out;
        for (char c = 0x21; c <= 0x7E; ++c)
            out += std::string(1, c) + "\n";
        return out;
    }
    const bool jis = name == "kana" || name == "jis0208" || name == "jis-level1" || name == "jis-level2";
    if (!jis) {
        error = "unknown character set \"" + name + "\"; the sets are ascii, kana, jis0208, jis-level1 and jis-level2";
        return std::nullopt;
    }
    if (GetACP() != 932) {
        error = "the character set \"" + name + "\" is of code page 932, and the code page here is " + std::to_string(GetACP());
        return std::nullopt;
    }
    if (name == "kana")
        return JisRows({{4, 5}});
    if (name == "jis-level1")
        return JisRows({{16, 47}});
    if (name == "jis-level2")
        return JisRows({{48, 84}});
    return JisRows({{1, 8}, {16, 84}});
}

} // namespace cli
