/*
 * Draws one character on the device context, reads the font's text metrics and scans the surface
 * for its ink; it returns nothing only when the metrics cannot be read.
 */
#include "GlyphCapture.h"

namespace engine {

std::optional<GlyphCapture> CaptureGlyph(HDC dc, bool vertical, std::string_view character, const GlyphSurface& surface)
{
    // A character that cannot be drawn leaves no ink, which the scan reports.
    TextOutA(dc, surface.drawX, surface.drawY, character.data(), static_cast<int>(character.size()));
    GlyphCapture capture{};
    if (!GetTextMetricsA(dc, &capture.metrics))
        return std::nullopt;
    // A vertical face swaps the metrics: the widest character bounds the rows scanned and the cell
    // height bounds the columns.
    const int rowMetric = vertical ? capture.metrics.tmMaxCharWidth : capture.metrics.tmHeight;
    const int columnMetric = vertical ? capture.metrics.tmHeight : capture.metrics.tmMaxCharWidth;
    const InkScanArea area{surface.drawX, surface.drawY, rowMetric, columnMetric, surface.width};
    capture.crop = ScanInk([dc](int x, int y) { return GetPixel(dc, x, y); }, area, surface.backColor);
    return capture;
}

} // namespace engine
