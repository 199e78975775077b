#pragma once
/// The Unicode general category of a code point, from a table made at build time out of
/// the Unicode Character Database (UnicodeData.txt, Debian's unicode-data), so that every
/// build, the Linux and the Windows one alike, tells the same categories.

#include <string_view>

namespace engine {

enum class GeneralCategory { Lu, Ll, Lt, Lm, Lo, Mn, Mc, Me, Nd, Nl, No, Pc, Pd, Ps, Pe,
    Pi, Pf, Po, Sm, Sc, Sk, So, Zs, Zl, Zp, Cc, Cf, Cs, Co, Cn };

/// The general category of `codePoint`; Cn (unassigned) for one the database does not
/// list, a noncharacter or anything beyond U+10FFFF.
GeneralCategory CategoryOf(char32_t codePoint);

/// The category's two-letter name, as the database writes it: "Lu", "Zs", ...
std::string_view CategoryName(GeneralCategory category);

} // namespace engine
