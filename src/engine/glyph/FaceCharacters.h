#pragma once
/// The characters a face has: the code points its character map ('cmap' table) maps to a
/// glyph, read through GetFontData as a Windows program reads them.

#include "Gdi.h"

#include <vector>

namespace engine {

/// Every code point that the cmap of the font selected into `dc` maps to a glyph other
/// than 0, in code point order, surrogates left out. The subtable read is a Unicode one
/// that reaches beyond U+FFFF ((3,10), (0,4) or (0,6)) where the face has one in a format
/// read here, else a Unicode one of the BMP ((3,1), (0,0) to (0,3)); a symbol face, whose
/// only such subtable is (3,0), gives the code points that subtable lists as they stand
/// (private use, U+F020 to U+F0FF as a rule), those the face's glyphs are reached by.
/// Formats 4, 6, 12 and 13 are read. Empty when the font has no cmap, none of these
/// subtables, or a subtable that is cut short.
std::vector<char32_t> FaceCodePoints(HDC dc);

} // namespace engine
