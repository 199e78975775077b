#include "NamedChars.h"

#include "CodePage.h"
#include "UnicodeCategory.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cli {

namespace {

/// The most code points one --chars value may name, so that a slip such as
/// U+0000-U+10FFFF stays a list a user meant.
constexpr char32_t kMostCodePoints = 0x30000;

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

/// The one code point that `bytes` stand for in `encoding` (an iconv name; nothing for the
/// ANSI code page); nothing when they do not convert to exactly one.
std::optional<char32_t> CodePointOfBytes(const std::string& bytes, const char* encoding)
{
    const std::optional<std::string> utf8 = encoding != nullptr ? ConvertToUtf8(bytes, encoding) : AnsiToUtf8(bytes);
    if (!utf8)
        return std::nullopt;
    const std::vector<char32_t> points = CodePoints(*utf8);
    if (points.size() != 1)
        return std::nullopt;
    return points.front();
}

/// One end of a range or a single item: a numbered code point or one literal character.
std::optional<char32_t> CodePointOfItem(const std::string& text)
{
    if (const auto numbered = NumberedCodePoint(text))
        return numbered;
    return CodePointOfBytes(text, "UTF-8");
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

/// Gathers a set's code points, each once, in the order first met.
class SetBuilder {
public:
    void Add(char32_t cp)
    {
        if (seen_.insert(cp).second)
            points_.push_back(cp);
    }
    void AddRange(char32_t first, char32_t last)
    {
        for (char32_t cp = first; cp <= last; ++cp)
            Add(cp);
    }
    std::vector<char32_t> Take() { return std::move(points_); }

private:
    std::vector<char32_t> points_;
    std::unordered_set<char32_t> seen_;
};

/// The code points of the given JIS X 0208 rows that code page 932 maps, in row and cell order.
std::vector<char32_t> JisRows(std::initializer_list<std::pair<int, int>> rows)
{
    SetBuilder set;
    for (const auto& [first, last] : rows) {
        for (int row = first; row <= last; ++row) {
            for (int cell = 1; cell <= 94; ++cell) {
                if (const auto cp = CodePointOfBytes(ShiftJisOf(row, cell), nullptr))
                    set.Add(*cp);
            }
        }
    }
    return set.Take();
}

/// The code points of the double-byte codes of `encoding`, lead bytes `leads` and trail
/// bytes in `trails`, that glibc maps, in code order; private use left out.
std::vector<char32_t> DoubleByteCodes(const char* encoding, std::pair<int, int> leads,
                                      std::initializer_list<std::pair<int, int>> trails)
{
    SetBuilder set;
    for (int lead = leads.first; lead <= leads.second; ++lead) {
        for (const auto& [first, last] : trails) {
            for (int trail = first; trail <= last; ++trail) {
                const auto cp = CodePointOfBytes({static_cast<char>(lead), static_cast<char>(trail)}, encoding);
                if (cp && engine::CategoryOf(*cp) != engine::GeneralCategory::Co)
                    set.Add(*cp);
            }
        }
    }
    return set.Take();
}

/// The code points of the bytes `first` to `last` of a single-byte `encoding` that glibc
/// maps, but DEL.
std::vector<char32_t> SingleByteCodes(const char* encoding, int first, int last)
{
    SetBuilder set;
    for (int byte = first; byte <= last; ++byte) {
        if (byte == 0x7F)
            continue;
        if (const auto cp = CodePointOfBytes(std::string(1, static_cast<char>(byte)), encoding))
            set.Add(*cp);
    }
    return set.Take();
}

constexpr const char* kSetNames = "ascii, latin1, cp1252, gb2312, big5, ksx1001, hangul, font, kana, jis0208, jis-level1 and jis-level2";

} // namespace

std::optional<std::vector<char32_t>> CharsOfItems(const std::string& items, std::string& error)
{
    std::vector<char32_t> out;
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
            if (IsValidCodePoint(cp))
                out.push_back(cp);
        }
        if (comma == items.size())
            break;
    }
    return out;
}

std::optional<std::vector<char32_t>> CharsOfSet(const std::string& name, std::string& error,
                                               const std::function<std::vector<char32_t>()>& faceCodePoints)
{
    SetBuilder set;
    if (name == "ascii") {
        set.AddRange(0x20, 0x7E);
        return set.Take();
    }
    if (name == "latin1") {
        set.AddRange(0x20, 0x7E);
        set.AddRange(0xA0, 0xFF);
        return set.Take();
    }
    if (name == "hangul") {
        set.AddRange(0xAC00, 0xD7A3);
        return set.Take();
    }
    if (name == "cp1252")
        return SingleByteCodes("CP1252", 0x20, 0xFF);
    // The EUC forms of GB 2312 and KS X 1001: rows and cells 1 to 94 at 0xA1 to 0xFE.
    if (name == "gb2312")
        return DoubleByteCodes("GB2312", {0xA1, 0xFE}, {{0xA1, 0xFE}});
    if (name == "ksx1001")
        return DoubleByteCodes("EUC-KR", {0xA1, 0xFE}, {{0xA1, 0xFE}});
    if (name == "big5")
        return DoubleByteCodes("BIG5", {0xA1, 0xFE}, {{0x40, 0x7E}, {0xA1, 0xFE}});
    if (name == "font") {
        std::vector<char32_t> points = faceCodePoints ? faceCodePoints() : std::vector<char32_t>();
        if (points.empty()) {
            error = "the face maps no code point that its character map (cmap) tells";
            return std::nullopt;
        }
        return points;
    }
    const bool jis = name == "kana" || name == "jis0208" || name == "jis-level1" || name == "jis-level2";
    if (!jis) {
        error = "unknown character set \"" + name + "\"; the sets are " + kSetNames;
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
