#pragma once
/// Glyph capture: one character drawn on the glyph surface, its font's cell metrics
/// read, and the surface scanned for the crop that its file will hold. The glyph
/// exporter (GlyphExporter.h) captures through here.

#include "Gdi.h"
#include "InkScan.h"

#include <optional>
#include <string_view>

namespace engine {

/// Where the capture draws and what bounds its scan.
struct CaptureArea {
    /// Where the character cell's top-left corner goes.
    int drawX;
    int drawY;
    /// Width of the surface.
    int width;
    /// The surface's background: the one colour that is not ink.
    COLORREF backColor;
    /// How far below drawY the character is drawn: a face standing in for another puts
    /// its baseline on the other's. 0 for the font's own cell.
    int shiftY = 0;
    /// The cell that bounds the scan and the crop, when it is another font's; else the
    /// metrics of the font drawn in.
    std::optional<TEXTMETRICA> cell;
};

/// What a capture found.
struct GlyphCapture {
    /// The cell metrics: those of the font the character was drawn in, or the cell asked for.
    TEXTMETRICA metrics;
    /// The rows the crop spans: the row metric (tmHeight, or tmMaxCharWidth for a
    /// vertical font).
    int cellHeight;
    /// The crop; nothing when the character left no ink in the scanned region.
    std::optional<GlyphCrop> crop;
    /// The surface the character was drawn on, for copying the crop.
    PixelView pixels;
};

/// SurfacePixels: a view of the pixels of the bitmap selected into the memory device
/// context `dc`; nothing when it holds no 32-bit bitmap.
std::optional<PixelView> SurfacePixels(HDC dc);

/// DrawCharacter: draws `character` on `dc` with its cell's top-left at (x, y): a
/// Character of the code page with TextOutA, a wide one (WideCharacter.h) with TextOutW.
BOOL DrawCharacter(HDC dc, int x, int y, std::string_view character);

/// CaptureGlyph: on `dc`, which the caller has cleared to the background colour (in
/// opaque mode) and selected the font into, draws `character` with DrawCharacter
/// at (drawX, drawY + shiftY), reads the metrics with GetTextMetricsA (unless the area
/// gives the cell) and scans the surface's pixels for ink. A horizontal font bounds the rows by tmHeight and the columns by
/// tmMaxCharWidth; a vertical one (`vertical`) the other way round. Nothing when the
/// font gives no metrics or `dc` holds no 32-bit bitmap.
std::optional<GlyphCapture> CaptureGlyph(HDC dc, bool vertical, std::string_view character, const CaptureArea& area);

} // namespace engine
