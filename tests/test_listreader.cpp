/*
 * Exercises the list-reading engine. GetFirstChar picks a character out of a line. ReadListStep
 * and CollectStep walk a list one line or one character per step, and CollectStep with AddIfNew
 * keeps each character once in first-seen order. Other tests cover the work-file round trip
 * through WorkFileCharacter and ReadBack, ProgressPosition, and wide Characters for text the ANSI
 * code page cannot hold. Collect drives CollectStep until End, the way the job does, and returns
 * the characters together with the step count. SetAnsiCodePage affects the whole process, so each
 * test sets it first, and Collect sets it back to 932 when done.
 */
#include "Classes.h"
#include "CodePage.h"
#include "Collector.h"
#include "ListReader.h"
#include "ListText.h"
#include "Progress.h"
#include "TempDir.h"
#include "WideCharacter.h"

#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using engine::ReadOutcome;

namespace {

// Builds the string with an explicit length so that embedded NUL bytes survive; a plain literal
// would stop at the first NUL.
std::string Bytes(const char* s, std::size_t n) { return std::string(s, n); }

/// Runs collecting steps over a list file the way the job does.
struct Collected {
    std::vector<std::string> characters;
    // Counts every CollectStep call, including the one that returns End.
    int steps = 0;
};

// The code page is set for the whole run, and wide is passed straight through to each CollectStep.
Collected Collect(const std::string& bytes, bool everyCharacter, UINT codePage = 932, bool wide = false)
{
    SetAnsiCodePage(codePage);
    TempDir dir;
    WriteBytes(dir / "list.txt", bytes);
    crt::Stream* list = crt::fopen((dir / "list.txt").c_str(), "rt");
    TStringList charList;
    // Case-sensitive, so "a" and "A" become separate entries.
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize] = {};
    char ch[engine::kCharacterBufferSize] = {};
    Collected out;
    // A do-while counts the final End step as well, so an empty file gives one step.
    do
        ++out.steps;
    while (engine::CollectStep(list, everyCharacter, line, ch, charList, wide) != engine::Collected::End);
    crt::fclose(list);
    for (int i = 0; i < charList.Count(); ++i)
        out.characters.push_back(charList.Strings(i));
    SetAnsiCodePage(932);
    return out;
}

struct ListCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
};

} // namespace

TEST(GetFirstChar, FindsTheFirstNonBlankCharacter)
{
    SetAnsiCodePage(932);
    struct Case {
        const char* name;
        std::string line;
        int outSize;
        bool found;
        std::string character;
    };
    // outSize counts the terminating NUL, so one byte needs 2 and a double-byte character needs 3.
    // A lead byte takes whatever byte follows it, even an LF, but a lead byte followed by NUL
    // yields nothing.
    const Case cases[] = {
        {"plain", "xy\n", 32, true, "x"},
        {"blanks first", "  \txy", 32, true, "x"},
        {"double byte", "\x82\xA0\x82\xA2", 32, true, "\x82\xA0"},
        {"lead byte then LF", "\x82\n", 32, true, "\x82\n"},
        {"lead byte then NUL", "\x82", 32, false, ""},
        {"blanks only", " \t\n", 32, false, ""},
        {"NUL first", Bytes("\0a", 2), 32, false, ""},
        {"single byte needs 2", "a", 1, false, ""},
        {"single byte fits 2", "a", 2, true, "a"},
        {"double byte needs 3", "\x82\xA0", 2, false, ""},
        {"double byte fits 3", "\x82\xA0", 3, true, "\x82\xA0"},
    };
    for (const auto& c : cases) {
        char out[32] = {};
        // lineSize is the length plus one, so the terminating NUL falls inside the range.
        const bool found = engine::GetFirstChar(out, c.outSize, c.line.c_str(), static_cast<int>(c.line.size()) + 1);
        EXPECT_EQ(found, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(std::string(out), c.character) << c.name;
        }
    }
    char out[32];
    // A lineSize of 2 covers only the two blanks, so no character is found.
    EXPECT_FALSE(engine::GetFirstChar(out, 32, "  ab", 2)) << "stops at lineSize";
    // A lineSize of 1 covers the lead byte but not its trail byte.
    EXPECT_FALSE(engine::GetFirstChar(out, 32, "\x82\xA0", 1)) << "lead byte at lineSize";
}

TEST(ReadListStep, LineModeTakesTheFirstCharacterOfEachLine)
{
    // As these cases show, one read takes at most 511 bytes, and the rest of a longer line is read
    // as a line of its own. In "a" + 509 blanks + "b" + "c\n", the first piece ends at "b", so "c"
    // begins the next line. When a lead byte is the 511th byte, its trail byte begins the next
    // piece and is taken together with the LF after it.
    const std::string pad509(509, ' ');
    const ListCase cases[] = {
        {"empty file", "", {}},
        {"blank lines", "\n  \t\n\r\n", {}},
        {"blanks before", "  \txy\n", {"x"}},
        {"CR LF", "a\r\nb\r\n\r\nc", {"a", "b", "c"}},
        {"CR only is one line", "a\rb\rc\r", {"a"}},
        {"511-byte pieces", "a" + pad509 + "b" + "c\n", {"a", "c"}},
        {"511 bytes then LF", "a" + std::string(510, ' ') + "\nb\n", {"a", "b"}},
        {"double byte across the cut", "a" + pad509 + "\x88\x9F\n", {"a", "\x9F\n"}},
        {"lead byte before LF", "\x82\nb\n", {"\x82\n", "b"}},
        {"NUL ends the line", Bytes("\0a\nb\n", 5), {"b"}},
        {"lead byte at end of file", "a\n\x82", {"a"}},
        {"full-width space first", "\x81\x40" "a\nb\n", {"b"}},
        {"full-width space in the middle", "a\x81\x40" "b\n", {"a"}},
        {"Ctrl-Z ends the list", "a\n\x1A" "b\n", {"a"}},
        {"byte-order mark", "\xEF\xBB\xBF" "a\n", {"\xEF\xBB"}},
        {"half-width katakana", "\xB1\n\xDF\n", {"\xB1", "\xDF"}},
        {"case counts, repeats do not", "a\nA\na\n", {"a", "A"}},
        {"CP932 duplicate codes", "\x81\xE6\n\x87\x9A\n", {"\x81\xE6"}},
        {"control byte is a character", "\x0C\n", {"\x0C"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collect(c.bytes, false).characters, c.expected) << c.name;
}

TEST(ReadListStep, EveryCharacterModeTakesEveryNonBlankCharacter)
{
    // Blanks, CR, LF and NUL separate characters; a Ctrl-Z stops collecting even with text after
    // it.
    const ListCase cases[] = {
        {"empty file", "", {}},
        {"blanks between", "ab a\tb\nc", {"a", "b", "c"}},
        {"NUL is a blank", Bytes("\0a\0", 3), {"a"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"full-width space passed over", "\x81\x40x", {"x"}},
        {"lead byte takes the LF", "\x82\nx", {"\x82\n", "x"}},
        {"lead byte at end of file dropped", "a\x82", {"a"}},
        {"lead byte then NUL", Bytes("\x82\0x", 3), {"\x82", "x"}},
        {"Ctrl-Z ends the list", "a\x1A b", {"a"}},
        {"double byte and repeats", "\x82\xA0\x82\xA0" "a", {"\x82\xA0", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collect(c.bytes, true).characters, c.expected) << c.name;
}

TEST(ReadListStep, SingleByteCodePageHasNoLeadBytes)
{
    // Code page 1252 has no lead bytes, so each byte is a character of its own: two in
    // every-character mode, only the first in line mode.
    EXPECT_EQ(Collect("\x81\x40\n", true, 1252).characters, (std::vector<std::string> {"\x81", "\x40"}));
    EXPECT_EQ(Collect("\x81\x40\n", false, 1252).characters, (std::vector<std::string> {"\x81"}));
}

TEST(ReadListStep, OneLineOrOneCharacterPerStep)
{
    EXPECT_EQ(Collect("a\n\nb", false).steps, 4); // a, the empty line, b, the end
    EXPECT_EQ(Collect("a b  \n", true).steps, 3); // a, b, the end after the trailing blanks
    EXPECT_EQ(Collect("", true).steps, 1);
    // However many blanks come, a step passes over at most 64 KiB of them.
    const Collected blanks = Collect("a" + std::string(2 * engine::kBlanksPerStep + 10, ' ') + "b", true);
    EXPECT_EQ(blanks.characters, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(blanks.steps, 5); // a, two steps of blanks only, the rest and b, the end
}

TEST(ReadListStep, ModeCanChangeBetweenSteps)
{
    SetAnsiCodePage(932);
    TempDir dir;
    WriteBytes(dir / "list.txt", "ab\ncd\n");
    crt::Stream* list = crt::fopen((dir / "list.txt").c_str(), "rt");
    char line[engine::kLineBufferSize];
    char ch[engine::kCharacterBufferSize];
    std::string seen;
    // true takes "a"; the first false reads the rest of the line, "b\n", and takes "b"; the second
    // false reads "cd\n" and takes "c".
    for (bool every : {true, false, false}) {
        ASSERT_EQ(engine::ReadListStep(list, every, line, ch), ReadOutcome::Character);
        seen += ch;
    }
    EXPECT_EQ(seen, "abc"); // the line read after the switch is the rest of "ab"
    crt::fclose(list);
}

TEST(Collector, AddsEachCharacterOnceInFirstSeenOrder)
{
    SetAnsiCodePage(932);
    // Reads the list from memory, so no file is involved.
    crt::Stream* list = crt::OpenMemory("a\n\x81\xE6\n\nA\n\x87\x9A\na\n", "rt");
    TStringList charList;
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char ch[engine::kCharacterBufferSize];
    // CollectStep returns New for a first sighting, Known for a repeat, Nothing for a line without
    // a character, and End at the end of the stream.
    std::vector<engine::Collected> steps;
    do
        steps.push_back(engine::CollectStep(list, false, line, ch, charList));
    while (steps.back() != engine::Collected::End);
    crt::fclose(list);
    using C = engine::Collected;
    // 0x879A is CP932's twin of 0x81E6: the same entry.
    EXPECT_EQ(steps, (std::vector<C>{C::New, C::New, C::Nothing, C::New, C::Known, C::Known, C::End}));
    ASSERT_EQ(charList.Count(), 3);
    EXPECT_EQ(charList.Strings(1), "\x81\xE6");
    // AddIfNew returns false for an entry already present, and appends and returns true otherwise.
    EXPECT_FALSE(engine::AddIfNew(charList, "A"));
    EXPECT_TRUE(engine::AddIfNew(charList, "b"));
    EXPECT_EQ(charList.Count(), 4);
}

TEST(Collector, CharactersComeBackFromTheWorkFileAsTheThirdPhaseReadsThem)
{
    // Each Character goes through a work file on disk as the window's second and third
    // phases take it (a "%s\n" line written in text mode, its lines read back in text
    // mode), and ReadBack, which inkcast-export uses without a file, must agree.
    SetAnsiCodePage(932);
    TempDir dir;
    struct Case {
        const char* name;
        std::string character;
        std::optional<std::string> back;
    };
    // An empty back means the round trip yields no character at all, whether through the work file
    // or through ReadBack.
    const Case cases[] = {
        {"one byte", "a", "a"},
        {"two bytes", "\x82\xA0", "\x82\xA0"},
        {"second byte 0x5C", "\x95\x5C", "\x95\x5C"},
        {"lone lead byte takes the LF", "\x82", "\x82\n"},
        {"lead byte and LF", "\x82\n", "\x82\n"},
        {"lead byte and CR", "\x82\r", "\x82\n"},
        {"full-width space", "\x81\x40", std::nullopt},
        {"blank", " ", std::nullopt},
        {"CR dropped by text mode", "\r", std::nullopt},
        {"Ctrl-Z ends the file", "\x1A", std::nullopt},
        {"lead byte and Ctrl-Z", "\x82\x1A", std::nullopt},
    };
    for (const Case& c : cases) {
        // Writes the Character as one "%s\n" line in text mode, then reopens the file in text mode
        // for reading.
        crt::Stream* work = crt::fopen((dir / "work.tmp").c_str(), "wt");
        ASSERT_NE(work, nullptr);
        crt::fprintf(work, "%s\n", c.character.c_str());
        ASSERT_EQ(crt::fclose(work), 0);
        work = crt::fopen((dir / "work.tmp").c_str(), "rt");
        ASSERT_NE(work, nullptr);
        std::vector<std::string> taken;
        char line[engine::kLineBufferSize];
        char ch[engine::kCharacterBufferSize];
        while (crt::fgets(line, sizeof line, work) != nullptr) {
            // WorkFileCharacter returns false for a line that holds no character, and such a line
            // adds nothing.
            if (engine::WorkFileCharacter(line, ch))
                taken.emplace_back(ch);
        }
        crt::fclose(work);
        const std::vector<std::string> expected = c.back ? std::vector<std::string>{*c.back} : std::vector<std::string>{};
        EXPECT_EQ(taken, expected) << c.name;
        // ReadBack must give exactly what the file round trip gave, including giving nothing.
        EXPECT_EQ(engine::ReadBack(c.character), c.back) << c.name;
    }

    char ch[engine::kCharacterBufferSize];
    // Leading blanks are skipped, and the double-byte character after them is taken.
    char line[engine::kLineBufferSize] = "  \x82\xA0\n";
    ASSERT_TRUE(engine::WorkFileCharacter(line, ch));
    EXPECT_STREQ(ch, "\x82\xA0");
    // A line that starts with the full-width space gives no character, even though "a" follows it.
    std::strcpy(line, "\x81\x40" "a\n");
    EXPECT_FALSE(engine::WorkFileCharacter(line, ch));
}

TEST(Progress, WholePercentageTruncatedAndRightForLongFiles)
{
    // The percentage is truncated: one of three is 33, not 33.3.
    EXPECT_EQ(engine::ProgressPosition(0, 100, 1, 3), 33);
    EXPECT_EQ(engine::ProgressPosition(0, 100, 2, 3), 66);
    EXPECT_EQ(engine::ProgressPosition(0, 100, 3, 3), 100);
    // A total of zero gives the low end of the range rather than dividing by zero.
    EXPECT_EQ(engine::ProgressPosition(0, 100, 0, 0), 0);
    EXPECT_EQ(engine::ProgressPosition(0, 100, 30'000'000, 60'000'000), 50);
    // Four billion exceeds a 32-bit int, so the arithmetic must not overflow for files this long.
    EXPECT_EQ(engine::ProgressPosition(0, 100, 4'000'000'000LL, 4'000'000'000LL), 100);
}

TEST(WideCharacters, EveryCodePageTellsItsOwnCharactersFromThoseBeyondIt)
{
    struct Case {
        UINT codePage;
        std::vector<const char*> held;   // UTF-8 the code page holds
        std::vector<const char*> beyond; // UTF-8 it does not
    };
    // 28591 (ISO 8859-1) maps every byte: its mark's own character travels wide.
    const Case cases[] = {
        {932, {"A", "あ", "～", "\\"}, {"〜", "¥", "€", "가", "𠀋"}},
        {1252, {"A", "é", "€"}, {"あ", "Ā"}},
        {28591, {"A", "é", "ÿ"}, {"€", "あ", "\xC2\x80"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetAnsiCodePage(c.codePage));
        for (const char* utf8 : c.held) {
            // For a character the code page holds, CharacterOf must equal the plain ANSI
            // conversion and must not be marked wide.
            const std::string character = engine::CharacterOf(utf8);
            EXPECT_EQ(character, Utf8ToAnsi(utf8).value()) << c.codePage << " " << utf8;
            EXPECT_FALSE(engine::IsWide(character)) << c.codePage << " " << utf8;
        }
        for (const char* utf8 : c.beyond) {
            const std::string character = engine::CharacterOf(utf8);
            EXPECT_TRUE(engine::IsWide(character)) << c.codePage << " " << utf8;
            // A character beyond the code page is wide, and CharacterUtf8 returns it as the same
            // UTF-8.
            EXPECT_EQ(engine::CharacterUtf8(character), utf8);
        }
        // The mark begins no Character the code page holds: where the byte is a character
        // of its own, that character travels wide.
        const char mark = static_cast<char>(engine::WideMark());
        const std::optional<std::string> markCharacter = AnsiToUtf8(std::string(1, mark));
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(mark))) << c.codePage;
        EXPECT_FALSE(markCharacter && engine::HeldForm(*markCharacter)) << c.codePage;
    }
    SetAnsiCodePage(932);
}

TEST(WideCharacters, AListReadWithThemGivesEachOnceInEitherMode)
{
    // UTF-8 as the decoder delivers it: the code page's bytes, and the rest wide. The
    // no-break space is a space, which a list never collects.
    SetAnsiCodePage(932);
    const std::string raw = "\xE3\x81\x82\xE3\x80\x9C x\n\xC2\xA0\xE2\x82\xAC\n\xE2\x82\xAC\n";
    std::string error;
    // The source hands over only three bytes at a time, so multibyte sequences are split across
    // reads.
    const std::unique_ptr<engine::ListDecoder> decoder = engine::ListDecoder::Open(engine::MemorySource(raw, 3), "utf-8", error, true);
    ASSERT_TRUE(decoder) << error;
    std::string decoded;
    // A five-byte buffer makes the decoder's output arrive in small reads as well.
    unsigned char piece[5];
    for (std::ptrdiff_t n; (n = decoder->Read(piece, sizeof piece)) > 0;)
        decoded.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(n));
    // Nothing is reported as dropped, because characters beyond the code page travel as wide
    // Characters.
    EXPECT_FALSE(decoder->HasDropped());
    struct Case {
        bool everyCharacter;
        std::vector<std::string> characters;
    };
    // Line mode takes only the first character of each line; every-character mode takes each
    // non-blank character once.
    const Case cases[] = {
        {false, {"\x82\xA0", engine::WideCharacter("\xE2\x82\xAC")}},
        {true, {"\x82\xA0", engine::WideCharacter("\xE3\x80\x9C"), "x", engine::WideCharacter("\xE2\x82\xAC")}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> characters = Collect(decoded, c.everyCharacter, 932, true).characters;
        EXPECT_EQ(characters, c.characters) << c.everyCharacter;
    }
}
