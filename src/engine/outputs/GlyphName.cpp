#include "GlyphName.h"

#include "CodePage.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

struct ReservedCharacter {
    std::string_view character;
    std::string_view word;
};

// In the order they are tested; each is compared with the whole Character, so the
// second byte of a double-byte character (0x5C in 表) never matches.
constexpr std::array<ReservedCharacter, 10> kReserved{{
    {":", "colon"},
    {"<", "lb"},
    {">", "rb"},
    {"?", "question"},
    {"\"", "dquote"},
    {"|", "pipe"},
    {"%", "percent"},
    {"*", "asterisk"},
    {"\\", "yen"},
    {"/", "slash"},
}};

/// The name's bytes in the ANSI code page.
std::string GlyphNameBytes(std::string_view character)
{
    for (const ReservedCharacter& reserved : kReserved) {
        if (character == reserved.character)
            return std::string(reserved.word);
    }
    if (character.front() >= 'A' && character.front() <= 'Z')
        return std::string(character) + std::string(character);
    return std::string(character);
}

} // namespace

std::string OutputFolder(std::string_view folderText, std::string_view listFileName)
{
    if (folderText.empty()) {
        const std::size_t slash = listFileName.rfind('/');
        return slash == std::string_view::npos ? std::string() : std::string(listFileName.substr(0, slash + 1));
    }
    std::string folder(folderText);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::optional<std::string> GlyphFilePath(std::string_view folderText, std::string_view listFileName, std::string_view character,
                                         std::string_view extension, GlyphNaming naming)
{
    if (character.empty())
        return std::nullopt;
    std::optional<std::string> name;
    if (naming == GlyphNaming::CodePoint) {
        if (const std::optional<std::string> utf8 = AnsiToUtf8(character)) {
            name.emplace();
            for (const char32_t cp : CodePoints(*utf8)) {
                if (!name->empty())
                    *name += '-';
                *name += CodePointName(cp);
            }
        }
    } else {
        name = AnsiToUtf8(GlyphNameBytes(character));
        if (name && std::any_of(name->begin(), name->end(), [](unsigned char c) { return c < 0x20; }))
            name.reset();
    }
    if (!name || name->empty())
        return std::nullopt;
    return OutputFolder(folderText, listFileName) + *name + std::string(extension);
}

} // namespace engine
