#pragma once
/// The output qualities of a font (LOGFONTA's lfQuality): Windows' own, and the one the
/// Linux stand-in adds.

#include "WinTypes.h"

/// Glyphs drawn as the desktop's settings say: on Windows those are GDI's own, which
/// DEFAULT_QUALITY follows (font smoothing and ClearType as the user set them).
constexpr BYTE DESKTOP_QUALITY = DEFAULT_QUALITY;
