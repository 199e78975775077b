#pragma once
/// The Windows face names that the program and its users know, mapped to the faces
/// installed here that stand in for them.

#include <string>
#include <string_view>

/// The face to ask fontconfig for in place of `face`: its stand-in when `face` is a
/// Windows face name we know (ＭＳ Ｐゴシック, MS Gothic, ...), else `face` itself. A
/// leading "@" (the vertical form) is not part of the name looked up here.
std::string SubstituteFaceName(std::string_view face);
