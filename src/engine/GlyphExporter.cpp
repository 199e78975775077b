/*
 * Exports one character. ExportGlyph clears the surface, captures the drawn glyph, works out its
 * box with Box and hands it to the output, while MeasureGlyph only measures. FaceLacks and Advance
 * query the font selected into the device context. The report's outcome names the step that
 * stopped the export, or what the output made of the glyph.
 */
#include "GlyphExporter.h"

#include "GlyphCapture.h"

namespace engine {

namespace {

/// Whether the face selected into `dc` lacks a glyph for `character`.
bool FaceLacks(HDC dc, std::string_view character)
{
    WORD index[2] = {0, 0};
    // The flag makes the call mark an absent glyph with index 0xFFFF; only the first character's
    // index is checked, and a failing call also counts as absent.
    return GetGlyphIndicesA(dc, character.data(), static_cast<int>(character.size()), index, GGI_MARK_NONEXISTING_GLYPHS)
        == GDI_ERROR
        || index[0] == 0xFFFF;
}

/// How far the pen moves over `character` in the font selected into `dc`.
int Advance(HDC dc, std::string_view character)
{
    SIZE size{0, 0};
    // A failed call leaves the size at zero, so the advance reads as 0.
    GetTextExtentPoint32A(dc, character.data(), static_cast<int>(character.size()), &size);
    return size.cx;
}

/// The box the settings ask for; nothing when it has no columns.
std::optional<GlyphCrop> Box(const GlyphCapture& capture, const GlyphPlacement& placement, const ExportSettings& settings,
                             int advance)
{
    switch (settings.crop) {
    case CropMode::Ink:
        return capture.crop;
    case CropMode::Advance:
        // Advance mode gives no box for a zero-width character, which the report then calls NoInk.
        if (advance < 1)
            return std::nullopt;
        return GlyphCrop{placement.drawX, placement.drawY, advance, capture.cellHeight};
    case CropMode::Cell:
        // Cell mode gives no box only when there is neither ink nor a positive advance.
        if (!capture.crop && advance < 1)
            return std::nullopt;
        return GlyphCrop{placement.drawX, placement.drawY, settings.cellWidth, capture.cellHeight};
    }
    return std::nullopt;
}

} // namespace

GlyphReport ExportGlyph(TCanvas& canvas, HDC dc, bool vertical, std::string_view character, const GlyphPlacement& placement,
                        GlyphOutput& output, const ExportSettings& settings)
{
    canvas.Brush().SetColor(placement.backColor);
    // The fill comes first so the previous glyph's ink cannot be scanned as this one's.
    canvas.FillRect(placement.area);
    const COLORREF back = ColorToRGB(placement.backColor);
    const CaptureArea area{placement.drawX, placement.drawY, placement.area.right, back};
    GlyphReport report;
    const std::optional<GlyphCapture> capture = CaptureGlyph(dc, vertical, character, area);
    // The report starts as NoMetrics, so this early return reports that outcome.
    if (!capture)
        return report;
    report.metrics = capture->metrics;
    if (settings.measureAdvance || settings.crop != CropMode::Ink)
        report.advance = Advance(dc, character);
    report.crop = Box(*capture, placement, settings, report.advance);
    if (!report.crop) {
        report.outcome = GlyphOutcome::NoInk;
        return report;
    }
    // The lookup comes only after a box was found, so NoInk takes precedence over Lacking.
    if (settings.findMissing)
        report.missing = FaceLacks(dc, character);
    if (report.missing && settings.skipMissing) {
        report.outcome = GlyphOutcome::Lacking;
        return report;
    }
    report.outcome = GlyphOutcome::Written;
    report.results = output.Take(
        DrawnGlyph{character, capture->metrics, *report.crop, capture->pixels, back, placement.drawX, report.advance});
    if (!report.results.empty()) {
        // When the output returns any results, the report takes its outcome, path and error from
        // the first one.
        report.outcome = report.results.front().outcome;
        report.path = report.results.front().path;
        report.error = report.results.front().error;
    }
    return report;
}

std::optional<int> MeasureGlyph(HDC dc, std::string_view character, const ExportSettings& settings)
{
    // The face is queried only when missing glyphs are both sought and skipped.
    if (settings.findMissing && settings.skipMissing && FaceLacks(dc, character))
        return std::nullopt;
    return Advance(dc, character);
}

} // namespace engine
