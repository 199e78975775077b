// The stand-in's own choice of the code page: from the Linux locale's character set, and
// changed within the process. On Windows the system fixes it for the process.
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
