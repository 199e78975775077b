#pragma once
/// The font substitutes of the Windows system: the face names the program and its
/// layouts ask for, mapped to the faces of this system that stand in for them. Both the
/// GDI stand-in and the window layer ask fontconfig for the substitute. UTF-8 names.

#include <string>
#include <string_view>

/// The face to ask fontconfig for in place of `face`: the IPA face for a Windows
/// Japanese face (ＭＳ Ｐゴシック / MS PGothic -> IPAPGothic, and so on), `face`
/// unchanged for any other name. Latin names match without regard to case, as GDI's do.
std::string SubstituteFaceName(std::string_view face);
