#include "UnicodeCategory.h"

#include <gtest/gtest.h>

TEST(UnicodeCategory, CodePointsHaveTheDatabasesCategory)
{
    struct Case {
        char32_t codePoint;
        const char* category;
    };
    const Case cases[] = {
        {U'A', "Lu"},
        {U'\u00E9', "Ll"},    // é
        {U'\u01C5', "Lt"},    // ǅ
        {U'\u0020', "Zs"},
        {U'\u00A0', "Zs"},
        {U'\u3000', "Zs"},
        {U'\u200B', "Cf"},
        {U'\u0301', "Mn"},
        {U'\u0000', "Cc"},    // the table's first run
        {U'\uE000', "Co"},    // first of a block given by its First and Last lines
        {U'\uF8FF', "Co"},    // and its last
        {U'\uAC01', "Lo"},    // inside the Hangul syllables' block
        {U'\uD7A3', "Lo"},
        {U'\uD7A4', "Cn"},    // right after it: unlisted
        {0xD800, "Cs"},
        {U'\uFFFF', "Cn"},    // a noncharacter
        {U'\U0002000B', "Lo"},
        {U'\U0010FFFD', "Co"},
        {U'\U0010FFFF', "Cn"},
        {0x110000, "Cn"},     // beyond the code space
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::CategoryName(engine::CategoryOf(c.codePoint)), c.category) << std::hex << static_cast<unsigned>(c.codePoint);
}
