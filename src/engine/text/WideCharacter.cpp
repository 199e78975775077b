#include "WideCharacter.h"

#include "CodePage.h"

namespace engine {

namespace {

unsigned char MarkOf()
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        if (!IsDBCSLeadByte(static_cast<BYTE>(b)) && !AnsiToUtf8(std::string_view(&byte, 1)))
            return static_cast<unsigned char>(b);
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (!IsDBCSLeadByte(static_cast<BYTE>(b)))
            return static_cast<unsigned char>(b);
    }
    return 0x80;
}

} // namespace

unsigned char WideMark()
{
    // Worked out once for each code page a thread meets; tests change the code page.
    thread_local UINT codePage = 0;
    thread_local unsigned char mark = 0;
    if (codePage != GetACP()) {
        codePage = GetACP();
        mark = MarkOf();
    }
    return mark;
}

bool IsWide(std::string_view character)
{
    return character.size() >= 2 && static_cast<unsigned char>(character.front()) == WideMark()
        && Utf8Sequence(character.substr(1)) == static_cast<int>(character.size() - 1);
}

std::string WideCharacter(std::string_view utf8)
{
    return static_cast<char>(WideMark()) + std::string(utf8);
}

std::optional<std::string> HeldForm(std::string_view utf8)
{
    // A Character is one or two bytes of the code page: a form of three or more (UTF-8's,
    // where Windows' code page is 65001) is no Character of it, and the character is drawn
    // as itself rather than split into bytes.
    std::optional<std::string> ansi = Utf8ToAnsi(utf8);
    if (!ansi || ansi->empty() || ansi->size() > 2 || static_cast<unsigned char>(ansi->front()) == WideMark())
        return std::nullopt;
    const std::optional<std::string> back = AnsiToUtf8(*ansi);
    if (!back || *back != utf8)
        return std::nullopt;
    return ansi;
}

std::string CharacterOf(std::string_view utf8)
{
    if (std::optional<std::string> held = HeldForm(utf8))
        return std::move(*held);
    return WideCharacter(utf8);
}

std::optional<std::string> CharacterUtf8(std::string_view character)
{
    if (IsWide(character))
        return std::string(character.substr(1));
    return AnsiToUtf8(character);
}

std::u16string CharacterUtf16(std::string_view character)
{
    std::u16string out;
    if (const std::optional<std::string> utf8 = CharacterUtf8(character)) {
        for (const char32_t cp : CodePoints(*utf8))
            out += Utf16Of(cp);
    }
    return out;
}

} // namespace engine
