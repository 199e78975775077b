/*
 * Picks Characters out of list text. GetFirstChar takes the first Character of a line buffer.
 * ReadListStep either reads a line and uses GetFirstChar, or reads byte by byte from the stream.
 * Both treat a lead byte of the ANSI code page as opening a two-byte Character and, with wide, the
 * wide mark as opening a mark plus one UTF-8 sequence. IsListSpace then turns spaces into Nothing.
 */
#include "ListReader.h"

#include "CodePage.h"
#include "UnicodeCategory.h"
#include "WideCharacter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <cstdio>

namespace engine {

namespace {
bool IsLineBlank(unsigned char c) { return c == ' ' || c == '\n' || c == '\t'; }
} // namespace

bool GetFirstChar(char* out, int outSize, const char* line, int lineSize, bool wide)
{
    int i = 0;
    int j = 0;
    unsigned char c;
    // Skips spaces, LFs and tabs, failing at a NUL or at lineSize, so a blank-only line gives no
    // Character.
    for (;;) {
        if (i >= lineSize)
            return false;
        c = static_cast<unsigned char>(line[i]);
        if (c == '\0')
            return false;
        if (!IsLineBlank(c))
            break;
        ++i;
    }
    if (wide && c == WideMark()) {
        // The mark and the UTF-8 sequence after it, whole within the line.
        const auto rest = static_cast<std::size_t>(std::max(0, std::min(lineSize - i - 1, 4)));
        const int length = 1 + Utf8Sequence(std::string_view(line + i + 1, rest));
        // A mark plus a four-byte sequence and its NUL need outSize of at least 6.
        if (length < 2 || length >= outSize)
            return false;
        std::memcpy(out, line + i, static_cast<std::size_t>(length));
        out[length] = '\0';
        return true;
    }
    if (IsDBCSLeadByte(c)) {
        if (j >= outSize)
            return false;
        out[j] = static_cast<char>(c);
        ++i;
        // The byte after a lead byte is taken whatever it is, an LF included; only a NUL or the
        // line's end fails.
        if (i >= lineSize)
            return false;
        c = static_cast<unsigned char>(line[i]);
        if (c == '\0')
            return false;
        ++j;
    }
    if (j >= outSize)
        return false;
    out[j++] = static_cast<char>(c);
    if (j >= outSize)
        return false;
    out[j] = '\0';
    return true;
}

bool IsFullWidthSpace(const char* character)
{
    return static_cast<unsigned char>(character[0]) == 0x81 && static_cast<unsigned char>(character[1]) == 0x40
        && character[2] == '\0';
}

bool IsListSpace(const char* character)
{
    if (IsFullWidthSpace(character))
        return true;
    const std::string_view text(character);
    return IsWide(text) && CategoryOf(CodePoints(text.substr(1)).front()) == GeneralCategory::Zs;
}

ReadOutcome ReadListStep(crt::Stream* list, bool everyCharacter, char* lineBuffer, char* character, bool wide)
{
    if (!everyCharacter) {
        // fgets stops after 511 bytes, so the rest of a longer line is the next step's line.
        if (crt::fgets(lineBuffer, kLineBufferSize, list) == nullptr)
            return ReadOutcome::End;
        if (!GetFirstChar(character, kCharacterBufferSize, lineBuffer, kLineBufferSize, wide) || IsListSpace(character))
            return ReadOutcome::Nothing;
        return ReadOutcome::Character;
    }

    // Cleared so End or Nothing from the blank loop leaves no stale Character; unlike line mode, a
    // NUL counts as a blank here.
    character[0] = '\0';
    int c;
    std::size_t blanks = 0;
    do {
        // A step passes over a bounded run of blanks, so that it ends however many
        // follow; the next step goes on from there.
        if (blanks++ == kBlanksPerStep)
            return ReadOutcome::Nothing;
        c = crt::fgetc(list);
        if (c == EOF)
            return ReadOutcome::End;
    } while (c == ' ' || c == '\n' || c == '\t' || c == '\0');

    character[0] = static_cast<char>(c);
    if (wide && c == WideMark()) {
        // The mark and the UTF-8 sequence after it, which the decoder writes whole; its
        // lead byte tells its length.
        int n = 1;
        for (int length = 1; n <= length; ++n) {
            const int b = crt::fgetc(list);
            if (b == EOF) {
                character[0] = '\0';
                return ReadOutcome::End;
            }
            if (n == 1)
                length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            character[n] = static_cast<char>(b);
        }
        character[n] = '\0';
        return IsListSpace(character) ? ReadOutcome::Nothing : ReadOutcome::Character;
    }
    if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
        const int second = crt::fgetc(list);
        if (second == EOF) {
            character[0] = '\0'; // a lone lead byte at the end of the file is dropped
            return ReadOutcome::End;
        }
        character[1] = static_cast<char>(second);
        character[2] = '\0';
    } else {
        character[1] = '\0';
    }
    return IsListSpace(character) ? ReadOutcome::Nothing : ReadOutcome::Character;
}

} // namespace engine
