#pragma once
/// The ink scan: finds the leftmost and rightmost pixel columns that hold ink after a
/// character has been drawn on the glyph surface. Ink is any colour other than the
/// background colour exactly; a point outside the surface reads as background.
///
/// Crop: the columns between the leftmost and rightmost ink, over the full height of
/// the character cell; it is what a glyph file holds.

#include "GlyphPixels.h"
#include "WinTypes.h"

#include <cstddef>
#include <optional>

namespace engine {

/// Where a character was drawn and what bounds the scan for its ink.
struct InkScanArea {
    /// Top-left corner of the character cell on the surface.
    int originX;
    int originY;
    /// Bounds the rows scanned and is the crop's height.
    int rowMetric;
    /// Bounds the columns scanned.
    int columnMetric;
};

/// ScanInk: finds the leftmost and rightmost columns that hold ink (any colour but
/// `backColor`) among the points of the doubled region, 2 × rowMetric rows from originY
/// and 2 × columnMetric columns from originX; points beyond the surface are background.
/// Returns the crop (left the leftmost ink column, top originY, width rightmost - leftmost
/// + 1, height rowMetric), or nothing when no point was ink.
///
/// With `drawn`: only points within it can be ink, the rest of the surface being the
/// background it was cleared to, so only those are visited; the crop is the same.
std::optional<GlyphCrop> ScanInk(const PixelView& pixels, const InkScanArea& area, COLORREF backColor, const RECT* drawn = nullptr);

} // namespace engine
