#include "NamedChars.h"
#include "CodePage.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(NamedChars, ItemsNameCodePointsRangesAndCharacters)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* items;
        std::optional<std::string> chars; // one a line; nothing: refused
        const char* error = "";
    };
    const Case cases[] = {
        {"U+3041-U+3043", "ぁ\nあ\nぃ\n"},
        {"0x41-0x43,U+0061", "A\nB\nC\na\n"},
        {"A-C", "A\nB\nC\n"},
        {"ぁ-ぃ", "ぁ\nあ\nぃ\n"},
        {"C-A", "A\nB\nC\n"},               // reversed: from its lower end
        {"A-C,B-D", "A\nB\nC\nB\nC\nD\n"},  // overlapping: each Character is taken once later
        {"表,€,-", "表\n€\n-\n"},            // € has no CP932 form: left out when read
        {"U+002C,U+002D", ",\n-\n"},
        {"u+1F600", "😀\n"},
        {"0x09-0x0B", "\t\n\v\n"},          // the line break is no line's character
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
        EXPECT_EQ(cli::CharsOfItems(c.items, error), c.chars) << c.items;
        EXPECT_EQ(error, c.error) << c.items;
    }
}

TEST(NamedChars, SetsAreComputedFromTheCodePage)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* name;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"ascii", 94, "!", "~"},
        {"kana", 169, "ぁ", "ヶ"},
        {"jis0208", 6879, "　", "熙"},
        {"jis-level1", 2965, "亜", "腕"},
        {"jis-level2", 3390, "弌", "熙"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto chars = cli::CharsOfSet(c.name, error);
        ASSERT_TRUE(chars) << c.name << ": " << error;
        EXPECT_EQ(static_cast<std::size_t>(std::count(chars->begin(), chars->end(), '\n')), c.count) << c.name;
        EXPECT_EQ(chars->substr(0, chars->find('\n')), c.first) << c.name;
        EXPECT_EQ(chars->substr(chars->rfind('\n', chars->size() - 2) + 1), std::string(c.last) + "\n") << c.name;
    }
    std::string error;
    EXPECT_FALSE(cli::CharsOfSet("jis0212", error));
    EXPECT_EQ(error, "unknown character set \"jis0212\"; the sets are ascii, kana, jis0208, jis-level1 and jis-level2");
    SetAnsiCodePage(1252);
    EXPECT_TRUE(cli::CharsOfSet("ascii", error));
    EXPECT_FALSE(cli::CharsOfSet("kana", error));
    EXPECT_EQ(error, "the character set \"kana\" is of code page 932, and the code page here is 1252");
    SetAnsiCodePage(932);
}
