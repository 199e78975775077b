#include "FontCatalog.h"

#include "CodePage.h"

std::optional<std::string> LogFontFaceName(std::string_view name)
{
    std::optional<std::string> ansi = Utf8ToAnsi(name);
    if (!ansi || ansi->empty() || ansi->size() >= LF_FACESIZE)
        return std::nullopt;
    return ansi;
}
