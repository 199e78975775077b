#include "Collector.h"

namespace engine {

bool AddIfNew(TStringList& list, const char* character)
{
    // A Character is one byte, or two.
    const std::string_view bytes(character, character[0] == '\0' ? 0 : character[1] == '\0' ? 1 : 2);
    if (list.IndexOf(bytes) >= 0)
        return false;
    list.Add(std::string(bytes));
    return true;
}

Collected CollectStep(crt::Stream* stream, bool everyCharacter, char* lineBuffer, char* character, TStringList& list)
{
    switch (ReadListStep(stream, everyCharacter, lineBuffer, character)) {
    case ReadOutcome::End: return Collected::End;
    case ReadOutcome::Nothing: return Collected::Nothing;
    case ReadOutcome::Character: break;
    }
    return AddIfNew(list, character) ? Collected::New : Collected::Known;
}

bool WorkFileCharacter(const char* line, char* character)
{
    return GetFirstChar(character, kCharacterBufferSize, line, kLineBufferSize) && !IsFullWidthSpace(character);
}

std::optional<std::string> ReadBack(const std::string& character)
{
    // Text mode writes the LF as CR LF and reading drops every CR again; reading also
    // ends at a Ctrl-Z. A Character is at most two bytes, so its line is read whole.
    char line[kLineBufferSize] = {};
    std::size_t length = 0;
    for (const char c : character + "\n") {
        if (c == '\x1A')
            break;
        if (c != '\r' && length + 1 < sizeof line)
            line[length++] = c;
    }
    char out[kCharacterBufferSize];
    if (!WorkFileCharacter(line, out))
        return std::nullopt;
    return std::string(out);
}

} // namespace engine
