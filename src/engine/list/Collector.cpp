#include "Collector.h"

#include "WideCharacter.h"

namespace engine {

bool AddIfNew(TStringList& list, const char* character)
{
    // A Character is one byte, or two; a wide one is longer.
    const std::string_view whole(character);
    const std::string_view bytes = IsWide(whole) ? whole : whole.substr(0, 2);
    if (list.IndexOf(bytes) >= 0)
        return false;
    list.Add(std::string(bytes));
    return true;
}

Collected CollectStep(crt::Stream* stream, bool everyCharacter, char* lineBuffer, char* character, TStringList& list,
                      bool wide)
{
    switch (ReadListStep(stream, everyCharacter, lineBuffer, character, wide)) {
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
    // The work file's line, written and read back through the text mode of the streams
    // the two phases use. Only its first line can hold a Character: a Character never
    // begins with a blank, and an LF inside one is its second byte.
    std::string workFile;
    crt::Stream* written = crt::OpenMemoryOutput(workFile, "wt");
    crt::fprintf(written, "%s\n", character.c_str());
    crt::fclose(written);
    crt::Stream* read = crt::OpenMemory(std::move(workFile), "rt");
    char line[kLineBufferSize];
    const bool gotLine = crt::fgets(line, sizeof line, read) != nullptr;
    crt::fclose(read);
    char out[kCharacterBufferSize];
    if (!gotLine || !WorkFileCharacter(line, out))
        return std::nullopt;
    return std::string(out);
}

} // namespace engine
