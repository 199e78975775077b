#include "CodePage.h"

#include <gtest/gtest.h>

struct CharsetCase {
    const char* codeset;
    UINT codePage;
};

TEST(CodePage, LocaleCharsetChoosesCodePage)
{
    const CharsetCase cases[] = {
        {"UTF-8", 932},       {"ANSI_X3.4-1968", 932}, {"", 932},           {"SHIFT_JIS", 932},
        {"sjis", 932},        {"WINDOWS-31J", 932},    {"GBK", 936},        {"GB2312", 936},
        {"EUC-KR", 949},      {"BIG5", 950},           {"ISO-8859-1", 28591}, {"ISO-8859-15", 28605},
        {"CP1252", 1252},     {"WINDOWS-1251", 1251},  {"KOI8-R", 20866},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageForCharset(c.codeset), c.codePage) << c.codeset;
}

TEST(CodePage, LeadBytesFollowTheCodePage)
{
    ASSERT_TRUE(SetAnsiCodePage(932));
    for (int b : {0x81, 0x9F, 0xE0, 0xFC})
        EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
    for (int b : {0x00, 0x40, 0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFF})
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;

    ASSERT_TRUE(SetAnsiCodePage(936));
    EXPECT_TRUE(IsDBCSLeadByte(0xFE));
    EXPECT_TRUE(IsDBCSLeadByte(0xA1));

    ASSERT_TRUE(SetAnsiCodePage(1252));
    for (int b = 0; b < 256; ++b)
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b)));

    EXPECT_FALSE(SetAnsiCodePage(12345));
    EXPECT_EQ(GetACP(), 1252u);
    SetAnsiCodePage(932);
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
