/*
 * Tests for crt::Stream, a C-runtime-style file stream, covering text-mode reading (carriage
 * returns dropped, Ctrl-Z ends the data), fgets length limits, ftell as a byte offset into the
 * file, and LF-to-CRLF writing. Each test writes its input with WriteBytes into a TempDir, opens
 * it with crt::fopen, and checks what the stream delivers or what ReadBytes finds on disk. Memory
 * streams from OpenMemory and OpenMemoryOutput are held to the same bytes and offsets a file
 * gives. Every stream opened is closed with crt::fclose, whose result is checked where writes are
 * involved.
 */
#include "CrtStream.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// Calls fgets until it returns null and appends a "|" after each piece, so the expected strings
// show where each call stopped.
std::string ReadAllWithFgets(crt::Stream* s, int size)
{
    std::string out;
    std::string buf(static_cast<std::size_t>(size), '\0');
    // Copying through c_str() cuts each piece at its first NUL. That is why the "nul kept" case
    // gives "a|": its "b\n" arrives in the same call but is lost in the copy.
    while (crt::fgets(buf.data(), size, s))
        out += std::string(buf.c_str()) + "|";
    return out;
}
} // namespace

TEST(CrtStream, TextReadDropsCarriageReturnsAndStopsAtCtrlZ)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::string lines;
    };
    // A lone CR is dropped and starts no line, so "ab\rcd\r" reads as one line, "abcd". At 0x1A
    // reading stops, so "ef\n" never appears.
    const Case cases[] = {
        {"crlf", "ab\r\ncd\r\n", "ab\n|cd\n|"},
        {"cr only", "ab\rcd\r", "abcd|"},
        {"ctrl-z", "ab\ncd\x1A" "ef\n", "ab\n|cd|"},
        {"nul kept", std::string("a\0b\n", 4), "a|"},
        {"no final lf", "ab", "ab|"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "f", c.bytes);
        crt::Stream* s = crt::fopen((dir / "f").c_str(), "rt");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ReadAllWithFgets(s, 512), c.lines) << c.name;
        crt::fclose(s);
    }
}

TEST(CrtStream, FgetsDeliversAtMostSizeMinusOneBytes)
{
    TempDir dir;
    WriteBytes(dir / "f", "abcdef\n");
    crt::Stream* s = crt::fopen((dir / "f").c_str(), "rt");
    // With size 4 each call gives at most 3 bytes: "abc", then "def" without its LF, then the LF
    // alone.
    EXPECT_EQ(ReadAllWithFgets(s, 4), "abc|def|\n|");
    crt::fclose(s);
}

TEST(CrtStream, BytesInTextAndBinaryMode)
{
    TempDir dir;
    WriteBytes(dir / "f", std::string("a\r\0\x1A" "b", 5));
    crt::Stream* t = crt::fopen((dir / "f").c_str(), "rt");
    EXPECT_EQ(crt::fgetc(t), 'a');
    // In text mode the CR is dropped, so the NUL comes next as 0. Then 0x1A ends the stream: EOF
    // is returned again on the next call, and 'b' is never read.
    EXPECT_EQ(crt::fgetc(t), 0);
    EXPECT_EQ(crt::fgetc(t), EOF);
    EXPECT_EQ(crt::fgetc(t), EOF);
    crt::fclose(t);
    crt::Stream* b = crt::fopen((dir / "f").c_str(), "rb");
    std::string all;
    for (int c; (c = crt::fgetc(b)) != EOF;)
        all += static_cast<char>(c);
    EXPECT_EQ(all, std::string("a\r\0\x1A" "b", 5));
    crt::fclose(b);
}

TEST(CrtStream, TellIsTheExactOffsetOfTheNextUnreadByte)
{
    TempDir dir;
    WriteBytes(dir / "f", "ab\r\ncd\r\n");
    crt::Stream* s = crt::fopen((dir / "f").c_str(), "rt");
    char line[16];
    EXPECT_EQ(crt::ftell(s), 0);
    crt::fgets(line, sizeof line, s);
    // 4, not 3: the offset counts the CR that the read dropped.
    EXPECT_EQ(crt::ftell(s), 4);
    EXPECT_EQ(crt::fseek(s, 0, SEEK_END), 0);
    EXPECT_EQ(crt::ftell(s), 8);
    EXPECT_EQ(crt::fseek(s, 0, SEEK_SET), 0);
    EXPECT_STREQ(crt::fgets(line, sizeof line, s), "ab\n");
    crt::fclose(s);
}

TEST(CrtStream, TextWriteTurnsLfIntoCrLfAndBinaryDoesNot)
{
    TempDir dir;
    crt::Stream* t = crt::fopen((dir / "t").c_str(), "wt");
    // fprintf reports 3 characters given, while ftell is 5 because each LF became CR LF on disk.
    // The byte after 0x81 is still treated as a line end.
    EXPECT_EQ(crt::fprintf(t, "%s\n", "\x81\n"), 3);
    EXPECT_EQ(crt::ftell(t), 5);
    EXPECT_EQ(crt::fclose(t), 0);
    EXPECT_EQ(ReadBytes(dir / "t"), "\x81\r\n\r\n");

    crt::Stream* b = crt::fopen((dir / "b").c_str(), "wb");
    EXPECT_EQ(crt::fwrite("a\nb", 1, 3, b), 3u);
    EXPECT_EQ(crt::fclose(b), 0);
    EXPECT_EQ(ReadBytes(dir / "b"), "a\nb");
}

TEST(CrtStream, WriteEmptiesAnExistingFile)
{
    TempDir dir;
    WriteBytes(dir / "f", "old contents");
    crt::Stream* s = crt::fopen((dir / "f").c_str(), "wt");
    EXPECT_EQ(crt::fclose(s), 0);
    EXPECT_EQ(ReadBytes(dir / "f"), "");
}

TEST(CrtStream, OpenFailures)
{
    TempDir dir;
    // All of these return null: an empty name, a missing file, a folder, a file in a missing
    // folder, and mode "r+", which is refused even for a file that exists.
    EXPECT_EQ(crt::fopen("", "rt"), nullptr);
    EXPECT_EQ(crt::fopen((dir / "missing").c_str(), "rt"), nullptr);
    EXPECT_EQ(crt::fopen(dir.Utf8().c_str(), "rt"), nullptr);
    EXPECT_EQ(crt::fopen((dir / "nofolder/f").c_str(), "wt"), nullptr);
    WriteBytes(dir / "f", "x");
    EXPECT_EQ(crt::fopen((dir / "f").c_str(), "r+"), nullptr);
}

TEST(CrtStream, MemoryStreamReadsLikeAFile)
{
    // A memory stream follows the same text rules as a file. ftell counts the dropped CR, and
    // seeking to the end gives 9, the full source length including the bytes after Ctrl-Z. A write
    // mode is refused.
    crt::Stream* s = crt::OpenMemory("ab\r\ncd\x1A" "ef", "rt");
    ASSERT_NE(s, nullptr);
    char line[16];
    EXPECT_STREQ(crt::fgets(line, sizeof line, s), "ab\n");
    EXPECT_EQ(crt::ftell(s), 4);
    EXPECT_STREQ(crt::fgets(line, sizeof line, s), "cd");
    EXPECT_EQ(crt::fgets(line, sizeof line, s), nullptr);
    EXPECT_EQ(crt::fseek(s, 0, SEEK_END), 0);
    EXPECT_EQ(crt::ftell(s), 9);
    EXPECT_EQ(crt::fseek(s, 0, SEEK_SET), 0);
    EXPECT_EQ(crt::fgetc(s), 'a');
    EXPECT_EQ(crt::fclose(s), 0);
    EXPECT_EQ(crt::OpenMemory("x", "wt"), nullptr);
}

TEST(CrtStream, MemoryOutputHoldsTheBytesAFileWouldHold)
{
    TempDir dir;
    // Each mode sends identical writes to a memory stream, which appends to "kept ", and to a
    // file. The 100 KiB write goes past one buffer.
    for (const char* mode : {"w", "wt", "wb"}) {
        std::string bytes = "kept ";
        crt::Stream* memory = crt::OpenMemoryOutput(bytes, mode);
        crt::Stream* file = crt::fopen((dir / "f").c_str(), mode);
        ASSERT_NE(memory, nullptr) << mode;
        ASSERT_NE(file, nullptr) << mode;
        const std::string large(100 * 1024, 'x'); // more than a buffer
        for (crt::Stream* s : {memory, file}) {
            crt::fprintf(s, "%s\n", "a\r");
            crt::fwrite("b\n\x1A", 1, 3, s);
            crt::fwrite(large.data(), 1, large.size(), s);
        }
        EXPECT_EQ(crt::ftell(memory), crt::ftell(file)) << mode;
        // Memory output cannot seek. It still reports the same ftell as the file.
        EXPECT_EQ(crt::fseek(memory, 0, SEEK_SET), -1) << mode;
        EXPECT_EQ(crt::fclose(memory), 0) << mode;
        EXPECT_EQ(crt::fclose(file), 0) << mode;
        EXPECT_EQ(bytes, "kept " + ReadBytes(dir / "f")) << mode;
        // In "w" and "wt" every LF becomes CR LF, even right after a CR ("a\r\n" → "a\r\r\n").
        // 0x1A is written as it is.
        const std::string start = std::string(mode) == "wb" ? "kept a\r\nb\n\x1A" "x" : "kept a\r\r\nb\r\n\x1A" "x";
        EXPECT_EQ(bytes.substr(0, start.size()), start) << mode;
    }
    std::string bytes;
    EXPECT_EQ(crt::OpenMemoryOutput(bytes, "rt"), nullptr);
}
