/*
 * Draws one character on a memory device context and measures its ink. CaptureGlyph draws with
 * DrawCharacter while GDI records the bounds of the drawing, reads the cell metrics, then hands
 * the pixels from SurfacePixels and those bounds to ScanInk.
 */
#include "GlyphCapture.h"

#include "WideCharacter.h"
#include "WideText.h"

namespace engine {

std::optional<PixelView> SurfacePixels(HDC dc)
{
    BITMAP bitmap{};
    // Only a DIB section fills bmBits, so any other bitmap, or one that is not 32 bits per pixel,
    // gives no view.
    if (GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap) == 0 || bitmap.bmBits == nullptr
        || bitmap.bmBitsPixel != 32)
        return std::nullopt;
    // The stride is in pixels, not bytes: a 320-pixel-wide 32-bit row of 1280 bytes gives a stride
    // of 320.
    return PixelView{static_cast<const COLORREF*>(bitmap.bmBits), bitmap.bmWidth, bitmap.bmHeight,
                     bitmap.bmWidthBytes / static_cast<std::ptrdiff_t>(sizeof(COLORREF))};
}

BOOL DrawCharacter(HDC dc, int x, int y, std::string_view character)
{
    if (IsWide(character)) {
        const std::u16string text = CharacterUtf16(character);
        return TextOutW(dc, x, y, WideText(text), static_cast<int>(text.size()));
    }
    return TextOutA(dc, x, y, character.data(), static_cast<int>(character.size()));
}

std::optional<GlyphCapture> CaptureGlyph(HDC dc, bool vertical, std::string_view character, const CaptureArea& area)
{
    // A character that cannot be drawn leaves no ink, which the scan reports.
    // The bounds of the drawing limit the scan to what the character touched.
    SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
    DrawCharacter(dc, area.drawX, area.drawY + area.shiftY, character);
    RECT drawn{0, 0, 0, 0};
    // The recorded rectangle is passed to ScanInk so that only the pixels the drawing touched are
    // visited.
    GetBoundsRect(dc, &drawn, DCB_RESET);
    SetBoundsRect(dc, nullptr, DCB_DISABLE);
    GlyphCapture capture{};
    const std::optional<PixelView> pixels = SurfacePixels(dc);
    // The font is asked for metrics only when the area gives no cell; a failure then ends the
    // capture.
    if (!pixels || (!area.cell && !GetTextMetricsA(dc, &capture.metrics)))
        return std::nullopt;
    if (area.cell)
        capture.metrics = *area.cell;
    capture.pixels = *pixels;
    // With tmHeight 16 and tmMaxCharWidth 10, a horizontal font scans 32 rows by 20 columns, and a
    // vertical one 20 rows by 32 columns.
    const int rowMetric = vertical ? capture.metrics.tmMaxCharWidth : capture.metrics.tmHeight;
    const int columnMetric = vertical ? capture.metrics.tmHeight : capture.metrics.tmMaxCharWidth;
    capture.cellHeight = rowMetric;
    const InkScanArea scan{area.drawX, area.drawY, rowMetric, columnMetric};
    capture.crop = ScanInk(*pixels, scan, area.backColor, &drawn);
    return capture;
}

} // namespace engine
