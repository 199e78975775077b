#include "CodePage.h"
#include "ListText.h"

#include <gtest/gtest.h>

namespace {
const std::string kUtf8 = "あ\nA表\n";                        // as UTF-8
const std::string kCp932 = "\x82\xA0\nA\x95\x5C\n";             // the same in CP932
const std::string kUtf16Le = std::string("\xFF\xFE\x42\x30\n\0A\0\x68\x88\n\0", 12);
} // namespace

TEST(ListText, EveryEncodingArrivesAsTheSameAnsiBytes)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* name;
        std::string raw;
        const char* encoding;
        const char* used;
    };
    const Case cases[] = {
        {"ansi as is", kCp932, "ansi", "ansi"},
        {"auto: CP932 is not UTF-8", kCp932, "auto", "ansi"},
        {"auto: UTF-8", kUtf8, "auto", "utf-8"},
        {"auto: UTF-8 with BOM", "\xEF\xBB\xBF" + kUtf8, "auto", "utf-8"},
        {"auto: UTF-16 by its BOM", kUtf16Le, "auto", "utf-16"},
        {"utf-8", kUtf8, "utf-8", "utf-8"},
        {"utf-16", kUtf16Le, "UTF-16", "utf-16"},
        {"iconv name", std::string("\xA4\xA2\nA\xC9\xBD\n"), "EUC-JP", "EUC-JP"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto text = engine::DecodeList(c.raw, c.encoding, error);
        ASSERT_TRUE(text) << c.name << ": " << error;
        EXPECT_EQ(text->ansi, kCp932) << c.name;
        EXPECT_EQ(text->encoding, c.used) << c.name;
        EXPECT_TRUE(text->dropped.empty()) << c.name;
    }
}

TEST(ListText, AsciiStaysAnsiUnderAuto)
{
    std::string error;
    auto text = engine::DecodeList("abc\n", "auto", error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->encoding, "ansi");
}

TEST(ListText, CharactersTheCodePageCannotHoldAreReportedWithTheirPlace)
{
    SetAnsiCodePage(932);
    std::string error;
    auto text = engine::DecodeList("a€b\nxy😀\n", "utf-8", error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->ansi, "ab\nxy\n");
    ASSERT_EQ(text->dropped.size(), 2u);
    EXPECT_EQ(text->dropped[0].line, 1);
    EXPECT_EQ(text->dropped[0].column, 2);
    EXPECT_EQ(text->dropped[0].character, "€");
    EXPECT_EQ(text->dropped[0].codePoint, 0x20ACu);
    EXPECT_EQ(text->dropped[1].line, 2);
    EXPECT_EQ(text->dropped[1].column, 3);
    EXPECT_EQ(text->dropped[1].codePoint, 0x1F600u);
}

TEST(ListText, BadInputIsRefusedWithAReason)
{
    struct Case {
        std::string raw;
        const char* encoding;
        const char* errorPart;
    };
    const Case cases[] = {
        {kCp932, "utf-8", "not valid UTF-8"},
        {"a\0b\0", "utf-16", "byte-order mark"},
        {"abc", "no-such-encoding", "unknown encoding"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::DecodeList(c.raw, c.encoding, error)) << c.encoding;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}
