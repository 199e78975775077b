#include "FontSubstitution.h"

#include <algorithm>
#include <array>

namespace {

struct Substitute {
    std::string_view face;
    std::string_view replacement;
};

// The Japanese system faces under both their names, the system font, and the user
// interface face; each goes to the IPA face of the same design and spacing.
constexpr std::array<Substitute, 10> kSubstitutes{{
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"MS UI Gothic", "IPAPGothic"},
    {"System", "IPAGothic"},
}};

unsigned char AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool SameFace(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

} // namespace

std::string SubstituteFaceName(std::string_view face)
{
    for (const Substitute& s : kSubstitutes) {
        if (SameFace(face, s.face))
            return std::string(s.replacement);
    }
    return std::string(face);
}
