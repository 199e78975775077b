/*
 * Tests DecodeList and the streaming ListDecoder, which turn a list in any supported encoding into
 * bytes of the ANSI code page. The cases cover explicit and auto-detected encodings, reporting of
 * characters the code page cannot hold with their line and column, refused input with a
 * line:column error, and decoding piece by piece from a RawSource. They also cover the SurveyList
 * and OpenListStream pair over a file, and where a Ctrl-Z ends a list. The constants at the top
 * hold one short list in three encodings, and each decoding of them must give kCp932. Stream reads
 * a MemorySource through a decoder to its end and returns the output together with any error.
 */
#include "CodePage.h"
#include "ListText.h"
#include "TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {
const std::string kUtf8 = "あ\nA表\n";                        // as UTF-8
const std::string kCp932 = "\x82\xA0\nA\x95\x5C\n";             // the same in CP932
// The explicit length of 12 keeps the embedded NUL bytes; the string begins with a byte-order
// mark.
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
    // used is the encoding the result reports; under auto, input that is not UTF-8 is reported as
    // ansi.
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
    // Pure ASCII under auto is reported as ansi, not UTF-8.
    auto text = engine::DecodeList("abc\n", "auto", error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->encoding, "ansi");
}

TEST(ListText, CharactersTheCodePageCannotHoldAreReportedWithTheirPlace)
{
    SetAnsiCodePage(932);
    std::string error;
    // Dropped characters are removed from the output. Line and column are 1-based and count
    // characters: in "a€b" the € is column 2 even though "a" is a single byte.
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
    // Each error must contain errorPart somewhere in its text.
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

TEST(ListText, BytesAreShownInHex)
{
    EXPECT_EQ(engine::HexBytes(""), "");
    EXPECT_EQ(engine::HexBytes("\x82\xA0"), "82A0");
    // The second argument goes between bytes; with no separator, the hex digits run together.
    EXPECT_EQ(engine::HexBytes(std::string("\x00\x0F\xF0\xFF", 4), " "), "00 0F F0 FF");
    // A list's error shows at most four of the bytes where decoding stopped.
    std::string error;
    EXPECT_FALSE(engine::DecodeList("a\n\xFF\xFF\xFF\xFF\xFF\xFF", "euc-jp", error));
    EXPECT_EQ(error, "2:1: not valid euc-jp: the bytes FF FF FF FF (hex)");
}

TEST(ListText, OnlyStrictUtf8IsUtf8)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* name;
        std::string raw;
        std::string error; // with --encoding utf-8; under auto such a list is ANSI
    };
    // Under utf-8, each error names the line and column and the bytes where decoding stopped;
    // under auto, the same input is accepted as ansi.
    const Case cases[] = {
        {"overlong slash", "a\n\xC0\xAF", "2:1: not valid UTF-8: the bytes C0 (hex)"},
        {"overlong three bytes", "\xE0\x80\xAF", "1:1: not valid UTF-8: the bytes E0 80 (hex)"},
        {"surrogate", "\xE3\x81\x82\xED\xA0\x80", "1:2: not valid UTF-8: the bytes ED A0 (hex)"},
        {"five bytes", "\xF8\x88\x80\x80\x80", "1:1: not valid UTF-8: the bytes F8 (hex)"},
        {"six bytes", "\xFC\x84\x80\x80\x80\x80", "1:1: not valid UTF-8: the bytes FC (hex)"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "1:1: not valid UTF-8: the bytes F4 90 (hex)"},
        {"stray continuation", "ab\x80", "1:3: not valid UTF-8: the bytes 80 (hex)"},
        {"cut short at the end", "\xE3\x81", "1:1: not valid UTF-8: the bytes E3 81 (hex)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::DecodeList(c.raw, "utf-8", error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        const auto text = engine::DecodeList(c.raw, "auto", error);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->encoding, "ansi") << c.name;
    }
    std::string error;
    // A four-byte sequence that is valid UTF-8 but held by no code page is dropped, so only the
    // second character remains.
    const auto highest = engine::DecodeList("\xF4\x8F\xBF\xBF\xE3\x81\x82", "utf-8", error);
    ASSERT_TRUE(highest) << error;
    EXPECT_EQ(highest->ansi, "\x82\xA0") << "U+10FFFF is UTF-8, though no code page holds it";
}

namespace {

/// Decodes `raw` as it comes through a list that cannot be read twice, in pieces of at
/// most `piece` bytes, as `encoding`.
std::pair<std::string, std::optional<engine::ListError>> Stream(const std::string& raw, const std::string& encoding, std::size_t piece)
{
    std::string error;
    const auto decoder = engine::ListDecoder::Open(engine::MemorySource(raw, piece), encoding, error);
    std::string ansi;
    unsigned char buffer[1000];
    // Reads until Read returns zero or less.
    for (std::ptrdiff_t n; (n = decoder->Read(buffer, sizeof buffer)) > 0;)
        ansi.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    return {ansi, decoder->Error()};
}

} // namespace

TEST(ListText, AStreamIsDecodedPieceByPieceAndAutoDecidesFromItsStart)
{
    SetAnsiCodePage(932);
    // 70,000 bytes of ASCII first, so that characters fall across the 64 KiB pieces.
    const std::string ascii(69999, 'a');
    const std::string utf8 = ascii + "\n" + std::string(30000, 'x') + "あ表\n";
    const std::string cp932 = ascii + "\n" + std::string(30000, 'x') + "\x82\xA0\x95\x5C\n";
    // Piece sizes range from a single byte to larger than the whole input.
    for (const std::size_t piece : {1, 7, 65536, 1000000}) {
        const auto [ansi, error] = Stream(utf8, "auto", piece);
        EXPECT_EQ(ansi, cp932) << piece;
        EXPECT_FALSE(error.has_value()) << piece;
        EXPECT_EQ(Stream(utf8, "utf-8", piece).first, cp932) << piece;
        EXPECT_EQ(Stream(cp932, "auto", piece).first, cp932) << piece;
    }
    // UTF-8 from the start, then a byte that UTF-8 does not allow, 64 KiB further on.
    const auto [ansi, error] = Stream("あ\n" + std::string(70000, 'y') + "\n\x82\xA0\n", "auto", 4096);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(engine::ListErrorText("list", *error), "list:3:1: not valid UTF-8: the bytes 82 (hex)");
    EXPECT_EQ(ansi, "\x82\xA0\n" + std::string(70000, 'y') + "\n") << "what came before is kept";
}

TEST(ListText, AListFileSurveyedAndStreamedGivesWhatDecodingItWholeGives)
{
    SetAnsiCodePage(932);
    // Longer than the 64 KiB pieces it is read in, with a character left out in every line.
    std::string raw;
    // Each of the 9000 lines holds one € that the code page cannot hold, and ends in CR LF.
    for (int i = 0; i < 9000; ++i)
        raw += "あ€\r\n";
    TempDir dir;
    const std::string path = dir / "list.txt";
    WriteBytes(path, raw);
    std::string error;
    const auto whole = engine::DecodeList(raw, "utf-8", error);
    ASSERT_TRUE(whole) << error;

    auto source = engine::FileSource(path);
    ASSERT_TRUE(source);
    // SurveyList reads the source once and reports the output size, the number of dropped
    // characters and the first one, without keeping the text.
    const auto survey = engine::SurveyList(std::move(*source), "utf-8", path, error);
    ASSERT_TRUE(survey) << error;
    EXPECT_EQ(survey->ansiBytes, static_cast<std::int64_t>(whole->ansi.size()));
    EXPECT_EQ(survey->droppedCount, 9000);
    ASSERT_TRUE(survey->firstDropped);
    EXPECT_EQ(survey->firstDropped->line, 1);
    EXPECT_EQ(survey->firstDropped->column, 2);

    source = engine::FileSource(path);
    ASSERT_TRUE(source);
    crt::Stream* stream = engine::OpenListStream(std::move(*source), "utf-8", error);
    ASSERT_NE(stream, nullptr) << error;
    std::string read;
    for (int c; (c = crt::fgetc(stream)) != EOF;)
        read += static_cast<char>(c);
    // ftell counts the decoded bytes including the CRs, matching the survey, even though text mode
    // dropped them from what was read.
    EXPECT_EQ(crt::ftell(stream), survey->ansiBytes);
    EXPECT_EQ(crt::fclose(stream), 0);
    std::string expected = whole->ansi;
    std::erase(expected, '\r');
    EXPECT_EQ(read, expected) << "text mode drops the CRs";

    EXPECT_FALSE(engine::FileSource(dir / "missing.txt"));
    // After the byte-order mark, the bad byte is reported at 2:1; the mark itself takes up no
    // column, and the error begins with the path.
    WriteBytes(path, "\xEF\xBB\xBF" "a\n\x82\xA0\n");
    source = engine::FileSource(path);
    ASSERT_TRUE(source);
    EXPECT_FALSE(engine::SurveyList(std::move(*source), "utf-8", path, error));
    EXPECT_EQ(error, path + ":2:1: not valid UTF-8: the bytes 82 (hex)");
}

TEST(ListText, ACtrlZEndsTheListAndNothingAfterItIsDecoded)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* name;
        std::string raw;
        const char* encoding;
        std::string ansi; // the Ctrl-Z last, where it ends the list
        std::optional<std::int64_t> offset;
        int width;
        bool after;
        std::size_t dropped = 0;
    };
    // offset is the Ctrl-Z's byte position in the raw input and width its encoded size. For the
    // utf-8 case, 3 bytes of mark, 3 of the character and 1 of LF give offset 7. For the utf-16
    // case, 2 of mark plus two 2-byte units give offset 6, width 2. after tells whether any bytes
    // follow the Ctrl-Z.
    const Case cases[] = {
        {"ansi", "a\n\x1A" "b\n", "ansi", "a\n\x1A", 2, 1, true},
        {"ansi, the last byte", "a\n\x1A", "ansi", "a\n\x1A", 2, 1, false},
        {"auto, undecided at the Ctrl-Z", "a\n\x1A\xE3\x81\x82\n", "auto", "a\n\x1A", 2, 1, true},
        {"utf-8: a left-out character and a bad byte after it", "\xEF\xBB\xBF\xE3\x81\x82\n\x1A\xE2\x82\xAC\xFF", "utf-8",
         "\x82\xA0\n\x1A", 7, 1, true},
        {"utf-16", std::string("\xFF\xFE" "A\0\n\0\x1A\0" "B\0", 10), "utf-16", "A\n\x1A", 6, 2, true},
        {"UTF-16BE", std::string("\0A\0\x1A\0B", 6), "UTF-16BE", "A\x1A", 2, 2, true},
        {"EUC-JP", "\xA4\xA2\n\x1A\xA4", "EUC-JP", "\x82\xA0\n\x1A", 3, 1, true},
        // U+1A41 (left out) and U+3000.
        {"1A 00 across two UTF-16 units", std::string("\x41\x1A\x00\x30", 4), "UTF-16LE", "\x81\x40", {}, 0, false, 1},
    };
    for (const Case& c : cases) {
        // Each case must give the same result whether the source delivers 1, 3 or 4096 bytes at a
        // time.
        for (const std::size_t piece : {1, 3, 4096}) {
            std::string error;
            const auto decoder = engine::ListDecoder::Open(engine::MemorySource(c.raw, piece), c.encoding, error);
            ASSERT_TRUE(decoder) << c.name << error;
            std::string ansi;
            unsigned char buffer[100];
            for (std::ptrdiff_t n; (n = decoder->Read(buffer, sizeof buffer)) > 0;)
                ansi.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
            EXPECT_EQ(ansi, c.ansi) << c.name << ", " << piece;
            EXPECT_FALSE(decoder->Error()) << c.name << ", " << piece << ": " << decoder->Error()->reason;
            EXPECT_EQ(decoder->TakeDropped().size(), c.dropped) << c.name << ", " << piece;
            const auto& ctrlZ = decoder->EndingCtrlZ();
            ASSERT_EQ(ctrlZ.has_value(), c.offset.has_value()) << c.name << ", " << piece;
            if (ctrlZ) {
                EXPECT_EQ(ctrlZ->offset, *c.offset) << c.name << ", " << piece;
                EXPECT_EQ(ctrlZ->width, c.width) << c.name << ", " << piece;
            }
            EXPECT_EQ(decoder->BytesAfterCtrlZ(), c.after) << c.name << ", " << piece;
        }
    }
}

TEST(ListText, AutoDecidesAtTheEndOfTheFirstLineBeyondAsciiAndDecodesWhatHasCome)
{
    SetAnsiCodePage(932);
    // The first line beyond ASCII decides, however the bytes arrive: UTF-8 here, though
    // the next line is not.
    for (const std::size_t piece : {1, 2, 5, 1000}) {
        const auto [ansi, error] = Stream("a\n\xE3\x81\x82\n\x82\xA0\n", "auto", piece);
        ASSERT_TRUE(error.has_value()) << piece;
        EXPECT_EQ(engine::ListErrorText("", *error), "3:1: not valid UTF-8: the bytes 82 (hex)") << piece;
        EXPECT_EQ(ansi, "a\n\x82\xA0\n") << piece;
    }
    // What has come is handed on without asking the source for more, unless it may yet
    // begin a byte-order mark or is a line beyond ASCII not yet ended.
    struct Case {
        const char* name;
        std::string first;
        bool asks;
    };
    const Case cases[] = {
        {"ASCII that begins no byte-order mark", "A", false},
        {"a line beyond ASCII", "\xE3\x81\x82\n", false},
        {"the start of a byte-order mark", "\xEF\xBB", true},
        {"a line beyond ASCII not yet ended", "\xE3\x81\x82", true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        bool given = false;
        // Hands over the first bytes on the first request and records any later request, answering
        // it with end of input.
        const engine::RawSource source = [&](char* out, std::size_t size) -> std::ptrdiff_t {
            if (given) {
                asked = true;
                return 0;
            }
            given = true;
            const std::size_t n = std::min(size, c.first.size());
            std::copy_n(c.first.data(), n, out);
            return static_cast<std::ptrdiff_t>(n);
        };
        std::string error;
        const auto decoder = engine::ListDecoder::Open(source, "auto", error);
        unsigned char buffer[100];
        // Read must return bytes at once; asked shows whether it had to ask the source for more
        // before it could.
        EXPECT_GT(decoder->Read(buffer, sizeof buffer), 0) << c.name;
        EXPECT_EQ(asked, c.asks) << c.name;
    }
}
