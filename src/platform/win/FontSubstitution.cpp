#include "FontSubstitution.h"

#include <array>
#include <utility>

namespace {

/// Windows face names, Japanese and English, and the IPA faces of the same design.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kSubstitutes {{
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
}};

} // namespace

std::string SubstituteFaceName(std::string_view face)
{
    for (const auto& [windowsName, standIn] : kSubstitutes) {
        if (face == windowsName)
            return std::string(standIn);
    }
    return std::string(face);
}
