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

// A long list is converted a piece at a time: wherever a piece ends, even inside a
// character or a byte-order mark, the text comes out whole.
TEST(TextConverter, APieceMayEndAnywhere)
{
    struct Case {
        const char* from;
        std::string raw;
    };
    const std::string utf8 = "Aあ表\n𠀋z";
    const Case cases[] = {
        {"UTF-8", utf8},
        {"CP932", std::string("A\x82\xA0\x95\x5C\n", 6) + "\xFA\x40z"},
        {"EUC-JP", "A\xA4\xA2\xC9\xBD\nz"},
        {"UTF-16", std::string("\xFF\xFE" "A\0B\x30\x68\x88\n\0\x40\xD8\x0B\xDC" "z\0", 16)},
        {"UTF-16", std::string("A\0\x42\x30", 4)}, // no byte-order mark: little-endian
    };
    const std::string expected[] = {utf8, "Aあ表\nⅰz", "Aあ表\nz", "Aあ表\n𠀋z", "Aあ"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (std::size_t split = 0; split <= c.raw.size(); ++split) {
            TextConverter converter("UTF-8", c.from);
            ASSERT_TRUE(converter.Valid()) << c.from;
            std::string out;
            std::size_t used = 0;
            const TextConverter::Stop first = converter.Convert(std::string_view(c.raw).substr(0, split), out, used);
            EXPECT_NE(first, TextConverter::Stop::Invalid) << c.from << " split at " << split;
            std::size_t rest = 0;
            EXPECT_EQ(converter.Convert(std::string_view(c.raw).substr(used), out, rest), TextConverter::Stop::Done)
                << c.from << " split at " << split;
            EXPECT_EQ(used + rest, c.raw.size()) << c.from << " split at " << split;
            EXPECT_EQ(out, expected[i]) << c.from << " split at " << split;
        }
    }
}

// A conversion stops at the first character it cannot take, having converted all before it.
TEST(TextConverter, StopsAtWhatItCannotConvert)
{
    struct Case {
        const char* to;
        const char* from;
        std::string in;
        std::string out;
        std::size_t used;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", "ab\xFF" "cd", "ab", 2},      // not UTF-8
        {"UTF-8", "UTF-8", "ab\xED\xA0\x80", "ab", 2},   // a surrogate
        {"CP932", "UTF-8", "aあ€b", "a\x82\xA0", 4},     // no € in CP932
        {"CP932", "UTF-8", "x가", "x", 1},              // nor Hangul
    };
    for (const Case& c : cases) {
        TextConverter converter(c.to, c.from);
        std::string out;
        std::size_t used = 0;
        EXPECT_EQ(converter.Convert(c.in, out, used), TextConverter::Stop::Invalid) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(used, c.used) << c.in;
    }
    EXPECT_FALSE(TextConverter("UTF-8", "no-such-encoding").Valid());
}
