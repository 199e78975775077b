// The list reader in both reading modes, through the text stream: the distinct list it
// builds has no two entries that compare equal, keeps first-seen order, and holds
// Characters of one or two bytes.

#include "Classes.h"
#include "CodePage.h"
#include "Collector.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the mode and the code page.
    const bool everyCharacter = data[0] & 1;
    SetAnsiCodePage((data[0] & 2) ? 1252 : 932);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    crt::Stream* stream = crt::OpenMemory(bytes, "rt");
    TStringList list;
    list.SetCaseSensitive(true);
    std::vector<std::string> seen; // what the reader gave, in order, with a plain scan beside
    std::vector<std::string> keys; // their comparison keys
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    for (;;) {
        const engine::Collected collected = engine::CollectStep(stream, everyCharacter, line, character, list);
        if (collected == engine::Collected::End)
            break;
        if (collected == engine::Collected::Nothing)
            continue;
        const std::string c(character);
        if (c.empty() || c.size() > 2)
            std::abort();
        const std::string key = AnsiCompareKey(c);
        bool known = false;
        for (const std::string& k : keys)
            known = known || k == key;
        if (known != (collected == engine::Collected::Known))
            std::abort();
        if (!known) {
            seen.push_back(c);
            keys.push_back(key);
        }
    }
    crt::fclose(stream);
    if (list.Count() != static_cast<int>(seen.size()))
        std::abort();
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Strings(i) != seen[static_cast<std::size_t>(i)] || list.IndexOf(list.Strings(i)) != i)
            std::abort();
    }
    return 0;
}
