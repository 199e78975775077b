#pragma once
/// The output qualities of a font (LOGFONTA's lfQuality): how its glyphs are smoothed.
/// GDI takes them in a font description and the realised font acts on them, so they
/// stand apart from both.

#include "WinTypes.h"

/// DEFAULT_QUALITY: the face's gasp table decides, size by size, between grey and bi-level.
constexpr BYTE DEFAULT_QUALITY = 0;
/// NONANTIALIASED_QUALITY: bi-level (black and white) glyphs at every size.
constexpr BYTE NONANTIALIASED_QUALITY = 3;
/// ANTIALIASED_QUALITY: grey glyphs at every size.
constexpr BYTE ANTIALIASED_QUALITY = 4;
/// DESKTOP_QUALITY, this layer's own: glyphs drawn as the desktop's fontconfig settings
/// say (antialias, hinting, hint style, auto-hinter, embedded bitmaps, synthetic bold and
/// oblique) rather than by GDI's rules.
constexpr BYTE DESKTOP_QUALITY = 0x40;
