#pragma once
/// GDI: the system's own, and the two calls the program makes that Windows lacks.

#include "FontQuality.h"
#include "WinTypes.h"

#include <vector>

/// GetKerningPairsAmongW: the kerning pairs of the font selected into `dc` between two
/// of the `count` UTF-16 code units of `characters`, ordered by first, then second
/// character, the amounts in pixels at the font's size. Made from GetKerningPairsW, so
/// the pairs are those of the face's kern table (a face that kerns through GPOS alone
/// has none here), and a pair of no amount is left out; surrogates pair with nothing.
/// Empty when the font has no pairs or they cannot be had.
std::vector<KERNINGPAIR> GetKerningPairsAmongW(HDC dc, const WCHAR* characters, int count);

/// CreateSurfaceBitmap: a bitmap of width × height at 32 bits a pixel, cleared to black,
/// whose pixels the program reads in place through GetObjectA's bmBits, rows from the top,
/// each as the COLORREF of its colour: a top-down DIB section (a compatible bitmap's bits
/// belong to the driver) whose bit fields put red in the low byte. Null for a
/// size below 1 × 1 and when GDI cannot make it.
HBITMAP CreateSurfaceBitmap(HDC dc, int width, int height);
