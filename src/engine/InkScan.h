#pragma once
/// The ink scan: finds the leftmost and rightmost pixel columns that hold ink after a
/// character has been drawn on the glyph surface. Ink is any colour other than the
/// background colour exactly; a point outside the surface reads as background.
///
/// Crop: the columns between the leftmost and rightmost ink, over the full height of
/// the character cell; it is what a glyph file holds.

#include "WinTypes.h"

#include <functional>
#include <optional>

namespace engine {

/// Reads back one pixel of a surface: 0x00BBGGRR, or CLR_INVALID outside the surface.
using PixelQuery = std::function<COLORREF(int x, int y)>;

/// A crop in surface pixels.
struct GlyphCrop {
    int left;
    int top;
    int width;
    int height;
};

/// Where a character was drawn and what bounds the scan for its ink.
struct InkScanArea {
    /// Top-left corner of the character cell on the surface.
    int originX;
    int originY;
    /// Bounds the rows scanned and is the crop's height.
    int rowMetric;
    /// Bounds the columns scanned.
    int columnMetric;
    /// Width of the surface; the leftmost ink column starts one short of it.
    int surfaceWidth;
};

/// ScanInk: visits every point of the doubled region, 2 × rowMetric rows from originY
/// and 2 × columnMetric columns from originX, also where it lies beyond the surface.
/// The leftmost ink column starts at surfaceWidth - 1 and the rightmost at 0, both
/// counted from originX. Returns the crop (left originX + leftmost, top originY, width
/// rightmost - leftmost + 1, height rowMetric), or nothing when no point was ink.
std::optional<GlyphCrop> ScanInk(const PixelQuery& pixel, const InkScanArea& area, COLORREF backColor);

} // namespace engine
