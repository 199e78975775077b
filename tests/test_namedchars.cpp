#include "NamedChars.h"
#include "CodePage.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

std::optional<std::u32string> Text(const std::optional<std::vector<char32_t>>& points)
{
    if (!points)
        return std::nullopt;
    return std::u32string(points->begin(), points->end());
}

/// The counts that README's table of character sets gives, by set.
std::map<std::string, std::size_t> ReadmeSetCounts()
{
    std::ifstream readme(INKCAST_README);
    std::map<std::string, std::size_t> counts;
    const std::regex row(R"(^ *\| `([a-z0-9-]+)` \| ([0-9,]+) \|.*)");
    for (std::string line; std::getline(readme, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            std::string digits = m[2];
            std::erase(digits, ',');
            counts[m[1]] = std::stoul(digits);
        }
    }
    return counts;
}

} // namespace

TEST(NamedChars, ItemsNameCodePointsRangesAndCharacters)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* items;
        std::optional<std::u32string> points; // nothing: refused
        const char* error = "";
    };
    const Case cases[] = {
        {"U+3041-U+3043", U"ぁあぃ"},
        {"0x41-0x43,U+0061", U"ABCa"},
        {"A-C", U"ABC"},
        {"ぁ-ぃ", U"ぁあぃ"},
        {"C-A", U"ABC"},               // reversed: from its lower end
        {"A-C,B-D", U"ABCBCD"},        // overlapping: each Character is taken once later
        {"表,€,-", U"表€-"},
        {"U+002C,U+002D", U",-"},
        {"u+1F600", U"😀"},
        {"0x09-0x0B", U"\t\n\v"},       // a line break is a code point like any other
        {"U+D7FF-U+E000", U"\uD7FF\uE000"}, // the surrogates between passed over
        {"A,,B", std::nullopt, "\"A,,B\" has an empty item; a comma is written U+002C"},
        {"AB", std::nullopt, "\"AB\" is not a character: write one character, U+3042 or 0x3042"},
        {"A-BC", std::nullopt, "\"A-BC\" is not a range: write U+3041-U+3093, 0x20-0x7E or A-Z (a hyphen itself is U+002D)"},
        {"U+D800", std::nullopt, "\"U+D800\" names no Unicode character"},
        {"U+110000", std::nullopt, "\"U+110000\" names no Unicode character"},
        {"U+0000-U+10FFFF", std::nullopt, "\"U+0000-U+10FFFF\" names more than 196608 code points"},
        {"0x", std::nullopt, "\"0x\" is not a character: write one character, U+3042 or 0x3042"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Text(cli::CharsOfItems(c.items, error)), c.points) << c.items;
        EXPECT_EQ(error, c.error) << c.items;
    }
}
TEST(NamedChars, SetsHoldREADMEsCountAndTheirStandardsMembers)
{
    SetAnsiCodePage(932);
    const std::map<std::string, std::size_t> readme = ReadmeSetCounts();
    struct Case {
        const char* name;
        char32_t first;
        char32_t last;
        char32_t hole; // a code point the set leaves out, near its members
    };
    const Case cases[] = {
        {"ascii", U' ', U'~', 0x7F},
        {"latin1", U' ', U'ÿ', 0x80},
        {"cp1252", U' ', U'ÿ', 0x7F},        // DEL, which glibc maps, left out
        {"kana", U'ぁ', U'ヶ', U'ゔ'},
        {"jis0208", U'　', U'熙', U'①'},       // ① is code page 932's row 13, not JIS X 0208's
        {"jis-level1", U'亜', U'腕', U'弌'},
        {"jis-level2", U'弌', U'熙', U'亜'},
        {"gb2312", U'　', U'齄', U'丂'},       // 丂 is GBK's, not GB 2312's
        {"big5", U'　', U'▓', 0xE000},         // the user-defined area, private use, left out
        {"ksx1001", U'　', U'詰', U'갂'},      // 갂 is not among its 2,350 Hangul
        {"hangul", U'가', U'힣', U'ㄱ'},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto points = cli::CharsOfSet(c.name, error, {});
        ASSERT_TRUE(points) << c.name << ": " << error;
        ASSERT_TRUE(readme.contains(c.name)) << "README's table of sets has no row for " << c.name;
        EXPECT_EQ(points->size(), readme.at(c.name)) << c.name;
        ASSERT_FALSE(points->empty()) << c.name;
        EXPECT_EQ(points->front(), c.first) << c.name;
        EXPECT_EQ(points->back(), c.last) << c.name;
        EXPECT_EQ(std::count(points->begin(), points->end(), c.hole), 0) << c.name;
        std::vector<char32_t> distinct = *points;
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << c.name << " names a code point twice";
    }
}

TEST(NamedChars, SetsThatCannotBeHadAreRefused)
{
    std::string error;
    EXPECT_FALSE(cli::CharsOfSet("jis0212", error, {}));
    EXPECT_EQ(error, "unknown character set \"jis0212\"; the sets are ascii, latin1, cp1252, gb2312, big5, ksx1001, hangul, font, "
                     "kana, jis0208, jis-level1 and jis-level2");
    SetAnsiCodePage(1252);
    EXPECT_TRUE(cli::CharsOfSet("gb2312", error, {}));
    EXPECT_FALSE(cli::CharsOfSet("kana", error, {}));
    EXPECT_EQ(error, "the character set \"kana\" is of code page 932, and the code page here is 1252");
    SetAnsiCodePage(932);
    // The face's own, as the face gives them; a face that gives none is refused.
    EXPECT_EQ(Text(cli::CharsOfSet("font", error, [] { return std::vector<char32_t>{U'A', 0x2000B}; })), U"A\U0002000B");
    EXPECT_FALSE(cli::CharsOfSet("font", error, [] { return std::vector<char32_t>(); }));
    EXPECT_EQ(error, "the face maps no code point that its character map (cmap) tells");
}
