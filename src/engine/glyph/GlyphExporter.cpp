/*
 * Exports one character. ExportGlyph clears the surface and captures the glyph. Then, when asked,
 * it checks whether the face lacks the glyph and tries the fallbacks in turn. It checks for ink at
 * the surface's edge, measures the advance in the font that drew the glyph, boxes it by CropMode,
 * and can add a distance field. Finally it hands a DrawnGlyph to the output, and HandOver and
 * TakeResults turn the output's results into the report's outcome. Helpers select a fallback only
 * for one step and select the face back afterwards.
 */
#include "GlyphExporter.h"

#include "DistanceField.h"
#include "GlyphCapture.h"
#include "WideCharacter.h"
#include "WideText.h"

#include <algorithm>

namespace engine {

namespace {

/// Whether the face selected into `dc` lacks a glyph for `character`.
bool FaceLacks(HDC dc, std::string_view character)
{
    // Two slots leave room for a wide character given as a surrogate pair; only the first index is
    // checked.
    WORD index[2] = {0, 0};
    if (IsWide(character)) {
        const std::u16string text = CharacterUtf16(character);
        // With GGI_MARK_NONEXISTING_GLYPHS a missing glyph's index is 0xFFFF; a failed call also
        // counts as lacking.
        return GetGlyphIndicesW(dc, WideText(text), static_cast<int>(text.size()), index,
                                GGI_MARK_NONEXISTING_GLYPHS)
            == GDI_ERROR
            || index[0] == 0xFFFF;
    }
    return GetGlyphIndicesA(dc, character.data(), static_cast<int>(character.size()), index, GGI_MARK_NONEXISTING_GLYPHS)
        == GDI_ERROR
        || index[0] == 0xFFFF;
}

/// How far the pen moves over `character` in the font selected into `dc`.
int Advance(HDC dc, std::string_view character)
{
    SIZE size{0, 0};
    if (IsWide(character)) {
        const std::u16string text = CharacterUtf16(character);
        // A failed call leaves cx at 0, which Box treats as no advance.
        GetTextExtentPoint32W(dc, WideText(text), static_cast<int>(text.size()), &size);
    } else {
        GetTextExtentPoint32A(dc, character.data(), static_cast<int>(character.size()), &size);
    }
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
        // A space has no ink and so no Ink box, but with Advance it still gets a box as wide as
        // its advance.
        if (advance < 1)
            return std::nullopt;
        return GlyphCrop{placement.drawX, placement.drawY, advance, capture.cellHeight};
    case CropMode::Cell:
        // The Cell box is settings.cellWidth wide however wide the ink is; it is dropped only when
        // there is neither ink nor advance.
        if (!capture.crop && advance < 1)
            return std::nullopt;
        return GlyphCrop{placement.drawX, placement.drawY, settings.cellWidth, capture.cellHeight};
    }
    return std::nullopt;
}

/// Runs `step` with the font that drew the glyph selected into `dc`: the face (selected
/// already) when `drawnBy` is 0, else that fallback of the settings, the face put back after.
template <class Step>
void InDrawingFont(HDC dc, const ExportSettings& settings, int drawnBy, Step step)
{
    // drawnBy counts fallbacks from 1, so fallback 1 is settings.fallbacks[0]. SelectObject
    // returns the face, which is selected back after the step.
    HGDIOBJ face = drawnBy > 0 ? SelectObject(dc, settings.fallbacks[static_cast<std::size_t>(drawnBy - 1)]) : nullptr;
    step();
    if (face != nullptr)
        SelectObject(dc, face);
}

/// Whether any pixel of the surface's last column or last row, within the scanned region,
/// is ink.
bool InkAtEdge(const GlyphCapture& capture, const GlyphPlacement& placement, bool vertical, COLORREF back)
{
    const PixelView& pixels = capture.pixels;
    // The region is doubled as ScanInk doubles it.
    const int rows = 2 * (vertical ? capture.metrics.tmMaxCharWidth : capture.metrics.tmHeight);
    const int columns = 2 * (vertical ? capture.metrics.tmHeight : capture.metrics.tmMaxCharWidth);
    const auto ink = [&](int x, int y) {
        const COLORREF c = pixels.At(x, y);
        return c != CLR_INVALID && c != back;
    };
    // The last column is read only when the scanned region reaches the surface's right edge. For
    // example, drawX 0, tmMaxCharWidth 200 and width 320 give 400 >= 320, so column 319 is read
    // over the region's rows.
    if (placement.drawX + columns >= pixels.width) {
        for (int y = std::max(placement.drawY, 0); y < std::min(placement.drawY + rows, pixels.height); ++y) {
            if (ink(pixels.width - 1, y))
                return true;
        }
    }
    if (placement.drawY + rows >= pixels.height) {
        for (int x = std::max(placement.drawX, 0); x < std::min(placement.drawX + columns, pixels.width); ++x) {
            if (ink(x, pixels.height - 1))
                return true;
        }
    }
    return false;
}

} // namespace

GlyphReport ExportGlyph(TCanvas& surface, bool vertical, std::string_view character, const GlyphPlacement& placement,
                        GlyphOutput& output, const ExportSettings& settings)
{
    HDC dc = surface.Handle();
    const COLORREF back = ColorToRGB(placement.backColor);
    CaptureArea area{placement.drawX, placement.drawY, placement.area.right, back, 0, std::nullopt};
    const auto capture = [&] {
        surface.Brush().SetColor(placement.backColor);
        surface.FillRect(placement.area);
        return CaptureGlyph(dc, vertical, character, area);
    };
    GlyphReport report;
    std::optional<GlyphCapture> captured = capture();
    // Without a capture the report keeps its NoMetrics outcome.
    if (!captured)
        return report;
    if (settings.findMissing)
        report.missing = FaceLacks(dc, character);
    // A face that stands in draws the Character in the face's cell, on its baseline.
    for (std::size_t k = 0; report.missing && report.drawnBy == 0 && k < settings.fallbacks.size(); ++k) {
        HGDIOBJ face = SelectObject(dc, settings.fallbacks[k]);
        TEXTMETRICA metrics{};
        if (!FaceLacks(dc, character) && GetTextMetricsA(dc, &metrics)) {
            area.cell = captured->metrics;
            // The shift puts the fallback's baseline on the face's: with face ascent 13 and
            // fallback ascent 11, the fallback draws 2 pixels lower. A vertical face is not
            // shifted.
            area.shiftY = vertical ? 0 : captured->metrics.tmAscent - metrics.tmAscent;
            if (std::optional<GlyphCapture> standIn = capture()) {
                captured = std::move(standIn);
                report.drawnBy = static_cast<int>(k) + 1;
            }
        }
        SelectObject(dc, face);
    }
    // These are the face's cell metrics even when a fallback drew the glyph, since area.cell held
    // them.
    report.metrics = captured->metrics;
    report.atSurfaceEdge = InkAtEdge(*captured, placement, vertical, back);
    // Advance and Cell boxes need the advance even when measureAdvance is off.
    if (settings.measureAdvance || settings.crop != CropMode::Ink)
        InDrawingFont(dc, settings, report.drawnBy, [&] { report.advance = Advance(dc, character); });
    report.crop = Box(*captured, placement, settings, report.advance);
    if (!report.crop) {
        // No file, but an output that describes every character's advance takes it.
        const bool lacking = report.missing && report.drawnBy == 0 && settings.skipMissing;
        if (output.TakesBlank() && !lacking) {
            // A zero-width box at the pen tells the output the advance without making a file.
            HandOver(report, output,
                     DrawnGlyph{character, captured->metrics, GlyphCrop{placement.drawX, placement.drawY, 0, captured->cellHeight},
                                captured->pixels, back, placement.drawX, report.advance, true});
        }
        report.outcome = GlyphOutcome::NoInk;
        return report;
    }
    // Only a glyph with a box reaches here; one with no box returned NoInk above.
    if (report.missing && report.drawnBy == 0 && settings.skipMissing) {
        report.outcome = GlyphOutcome::Lacking;
        return report;
    }
    std::optional<GlyphField> field;
    if (settings.distanceField > 0) {
        // The outline of the font that drew the glyph, on the face's baseline.
        InDrawingFont(dc, settings, report.drawnBy, [&] {
            // The baseline is drawY plus the face's ascent, so the outline lines up with the drawn
            // glyph.
            field = DrawDistanceField(dc, character, settings.distanceField, *report.crop, placement.drawX,
                                      placement.drawY + captured->metrics.tmAscent);
        });
        if (!field) {
            report.outcome = GlyphOutcome::NoOutline;
            return report;
        }
    }
    HandOver(report, output,
             DrawnGlyph{character, captured->metrics, *report.crop, captured->pixels, back, placement.drawX, report.advance,
                        !captured->crop, field ? &*field : nullptr});
    return report;
}

void HandOver(GlyphReport& report, GlyphOutput& output, const DrawnGlyph& glyph)
{
    // Only a box of no columns counts as blank here; a Cell or Advance box over no ink still
    // yields the outputs' outcome.
    TakeResults(report, output.Take(glyph), glyph.crop.width == 0);
}

void TakeResults(GlyphReport& report, std::vector<OutputResult> results, bool blank)
{
    report.results = std::move(results);
    // A blank glyph without columns has no file, whichever outputs describe it.
    if (blank) {
        report.outcome = GlyphOutcome::NoInk;
        return;
    }
    report.outcome = GlyphOutcome::Written;
    // With no results the outcome stays Written; otherwise the first result gives the outcome,
    // path and error.
    if (!report.results.empty()) {
        report.outcome = report.results.front().outcome;
        report.path = report.results.front().path;
        report.error = report.results.front().error;
    }
}

std::optional<int> MeasureGlyph(HDC dc, std::string_view character, const ExportSettings& settings)
{
    // Only with both findMissing and skipMissing is a lacking character given no advance.
    if (settings.findMissing && settings.skipMissing && FaceLacks(dc, character))
        return std::nullopt;
    return Advance(dc, character);
}

} // namespace engine
