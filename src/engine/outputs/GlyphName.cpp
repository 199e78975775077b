#include "GlyphName.h"

#include "CodePage.h"
#include "UnicodeCategory.h"
#include "WideCharacter.h"

#include <algorithm>
#include <array>
#include <vector>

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

/// The name of a wide Character: its own form, a capital twice; by its code point where
/// its form cannot be a visible, safe name, and for a space.
std::string WideName(std::string_view utf8)
{
    const char32_t codePoint = CodePoints(utf8).front();
    if (NamedByCodePoint(codePoint))
        return CodePointName(codePoint);
    const GeneralCategory category = CategoryOf(codePoint);
    if (category == GeneralCategory::Lu || category == GeneralCategory::Lt)
        return std::string(utf8) + std::string(utf8);
    return std::string(utf8);
}

/// The name of a Character the code page holds, `utf8` its UTF-8 form: the word for a
/// reserved character, a capital A to Z twice, "space" for U+0020 and the code point for
/// any other space, else the character itself; nothing for a control character.
std::optional<std::string> HeldName(std::string_view character, const std::string& utf8)
{
    for (const ReservedCharacter& reserved : kReserved) {
        if (character == reserved.character)
            return std::string(reserved.word);
    }
    // The reserved characters and A to Z are ASCII, the same bytes in every code page.
    if (character.front() >= 'A' && character.front() <= 'Z')
        return utf8 + utf8;
    if (utf8 == " ")
        return std::string("space");
    const std::vector<char32_t> codePoints = CodePoints(utf8);
    if (codePoints.size() == 1 && CategoryOf(codePoints.front()) == GeneralCategory::Zs)
        return CodePointName(codePoints.front());
    if (std::any_of(utf8.begin(), utf8.end(), [](unsigned char c) { return c < 0x20; }))
        return std::nullopt;
    return utf8;
}

} // namespace

bool NamedByCodePoint(char32_t codePoint)
{
    switch (CategoryOf(codePoint)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Zs:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
    case GeneralCategory::Mn:
    case GeneralCategory::Mc:
    case GeneralCategory::Me:
    case GeneralCategory::Co:
    case GeneralCategory::Cs:
    case GeneralCategory::Cn:
        return true;
    default:
        return false;
    }
}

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
        if (const std::optional<std::string> utf8 = CharacterUtf8(character)) {
            name.emplace();
            for (const char32_t cp : CodePoints(*utf8)) {
                if (!name->empty())
                    *name += '-';
                *name += CodePointName(cp);
            }
        }
    } else if (IsWide(character)) {
        name = WideName(character.substr(1));
    } else if (const std::optional<std::string> utf8 = AnsiToUtf8(character)) {
        name = HeldName(character, *utf8);
    }
    if (!name || name->empty())
        return std::nullopt;
    return OutputFolder(folderText, listFileName) + *name + std::string(extension);
}

} // namespace engine
