#include "ListReader.h"

#include "CodePage.h"

#include <cstdio>

namespace engine {

namespace {
bool IsLineBlank(unsigned char c) { return c == ' ' || c == '\n' || c == '\t'; }
} // namespace

bool GetFirstChar(char* out, int outSize, const char* line, int lineSize)
{
    int i = 0;
    int j = 0;
    unsigned char c;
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
    if (IsDBCSLeadByte(c)) {
        if (j >= outSize)
            return false;
        out[j] = static_cast<char>(c);
        ++i;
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

ReadOutcome ReadListStep(crt::Stream* list, bool everyCharacter, char* lineBuffer, char* character)
{
    if (!everyCharacter) {
        if (crt::fgets(lineBuffer, kLineBufferSize, list) == nullptr)
            return ReadOutcome::End;
        if (!GetFirstChar(character, kCharacterBufferSize, lineBuffer, kLineBufferSize) || IsFullWidthSpace(character))
            return ReadOutcome::Nothing;
        return ReadOutcome::Character;
    }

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
    return IsFullWidthSpace(character) ? ReadOutcome::Nothing : ReadOutcome::Character;
}

} // namespace engine
