#include "CodePage.h"

#include <gtest/gtest.h>

// Every other test takes 932 for granted: the stand-in starts in it, and on Windows the
// tests' own prefix is Japanese. A prefix in another locale fails here, first.
TEST(CodePage, TheTestsRunInCodePage932)
{
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_FALSE(IsDBCSLeadByte(0xA0));
}

TEST(CodePage, ConvertsThroughCp932NotShiftJis)
{
    ASSERT_TRUE(SetAnsiCodePage(932));
    EXPECT_EQ(AnsiToUtf8("\x82\xA0"), "あ");
    // 0x5C is the backslash in CP932, not the yen sign of plain Shift_JIS.
    EXPECT_EQ(AnsiToUtf8("\\"), "\\");
    EXPECT_EQ(AnsiToUtf8("\x95\x5C"), "表");
    EXPECT_EQ(Utf8ToAnsi("表"), "\x95\x5C");
    EXPECT_EQ(AnsiToUtf8("\x81"), std::nullopt);
    EXPECT_EQ(Utf8ToAnsi("€"), std::nullopt);
}

TEST(CodePage, SameTextMeetsDuplicateCodesAndKeepsCaseWidthAndKana)
{
    ASSERT_TRUE(SetAnsiCodePage(932));
    // NEC and IBM rows of CP932 hold the same characters twice: ∵ is 0x81E6 and 0x879A.
    EXPECT_TRUE(AnsiSameText("\x81\xE6", "\x87\x9A"));
    EXPECT_TRUE(AnsiSameText("\x81", "\x81"));
    EXPECT_FALSE(AnsiSameText("a", "A"));
    EXPECT_FALSE(AnsiSameText("A", "\x82\x60"));        // half and full width
    EXPECT_FALSE(AnsiSameText("\x82\xA0", "\x83\x41")); // hiragana and katakana
    EXPECT_FALSE(AnsiSameText("\xB1", "\x83\x41"));     // half- and full-width katakana
    EXPECT_FALSE(AnsiSameText("\x81\n", "\x81"));
}

TEST(CodePage, CodePointsTakeTheirUtf16Form)
{
    EXPECT_EQ(Utf16Of(U'A'), u"A");
    EXPECT_EQ(Utf16Of(U'\uFFFD'), u"\uFFFD");
    EXPECT_EQ(Utf16Of(U'\U0001F600'), u"\U0001F600"); // a surrogate pair
}
