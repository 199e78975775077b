#pragma once
/// Exporting one glyph: the surface cleared, the Character drawn and captured, its box
/// decided, and the drawn glyph handed to an output (GlyphOutput.h), which makes its
/// files. The window's ExportGlyph, inkcast-export, the tests and the benchmarks all
/// export through here.
///
/// Glossary. Report: what became of one Character.

#include "Gdi.h"
#include "GlyphOutput.h"
#include "Graphics.h"
#include "InkScan.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {

/// Where a glyph goes on the surface.
struct GlyphPlacement {
    /// The surface's area, (0, 0, width, height): cleared before each glyph; its width
    /// bounds the ink scan's leftmost column.
    RECT area;
    /// Where the character cell's top-left corner goes.
    int drawX;
    int drawY;
    /// The surface's background: the one colour that is not ink.
    TColor backColor;
};

/// Which columns of the surface a glyph's box holds; each box spans the cell's height.
enum class CropMode {
    Ink,     ///< the ink columns (the crop)
    Advance, ///< from the pen to its advance, so spaces and side bearings stay
    Cell,    ///< a fixed number of columns from the pen
};

/// What the export asks of the font besides drawing, and how it boxes each glyph.
struct ExportSettings {
    /// Ask the font whether it has a glyph for the Character (GetGlyphIndicesA).
    bool findMissing = false;
    /// Hand a glyph that the face lacks to no output (needs findMissing).
    bool skipMissing = false;
    /// Measure how far the pen moves over the Character (GetTextExtentPoint32A); the
    /// Advance and Cell boxes measure it whatever this says.
    bool measureAdvance = false;
    /// The box.
    CropMode crop = CropMode::Ink;
    /// With CropMode::Cell: the box's width in columns, at least 1.
    int cellWidth = 0;
    /// Fonts that stand in, in this order, for a Character the face lacks (needs
    /// findMissing): the first that has it draws it, at its own size, its baseline on the
    /// face's and within the face's cell.
    std::vector<HFONT> fallbacks;
    /// With 2 or more: each glyph that reaches an output carries the signed distance field
    /// of its outline (DistanceField.h) that reaches this many pixels either side of it.
    int distanceField = 0;
};

/// What became of one Character, with what was learnt of it on the way.
struct GlyphReport {
    GlyphOutcome outcome = GlyphOutcome::NoMetrics;
    /// The first output's file, for the outcomes that have one.
    std::string path;
    /// Why that file could not be had or written.
    std::error_code error;
    /// Every file the output took the glyph into, the first output's first: the source
    /// of outcome, path and error when the glyph reached the output.
    std::vector<OutputResult> results;
    /// The font's cell metrics, unless NoMetrics.
    TEXTMETRICA metrics{};
    /// The box handed to the output, when the glyph had one.
    std::optional<GlyphCrop> crop;
    /// With findMissing: whether the face lacks the glyph.
    bool missing = false;
    /// When measured: how far the pen moves over the Character.
    int advance = 0;
    /// Which font drew it: 0 the face, n the nth of the settings' fallbacks.
    int drawnBy = 0;
    /// Whether ink reached the surface's last column or last row, so that the surface
    /// may have cut the glyph.
    bool atSurfaceEdge = false;
};

/// ExportGlyph: fills the placement's area of `surface` with its background, draws
/// `character` (ANSI bytes) at the placement's point on the surface's device context in
/// the font that the caller selected into it (a GlyphDrawer), reads the font's metrics,
/// scans for the crop (a vertical face's rows and columns the other way round), boxes the
/// glyph as the settings ask and hands it to `output`, with its distance field when the
/// settings ask for one (NoOutline, and no output, when the font has no outline for it).
/// A glyph whose box has no columns (no ink; for Advance and Cell, no ink and no advance
/// either) is NoInk: it makes no file, and goes, with a box of no columns, only to an
/// output that takes blank glyphs.
GlyphReport ExportGlyph(TCanvas& surface, bool vertical, std::string_view character, const GlyphPlacement& placement,
                        GlyphOutput& output, const ExportSettings& settings = {});

/// HandOver: hands `glyph` to `output` and makes what became of it the report's, as
/// ExportGlyph does: a glyph drawn elsewhere (GlyphSnapshot.h) reaches the outputs this
/// way. A blank glyph whose box has no columns stays NoInk.
void HandOver(GlyphReport& report, GlyphOutput& output, const DrawnGlyph& glyph);

/// TakeResults: makes `results`, what the outputs made of a glyph handed to them (one
/// handed over in two steps, OutputList::PrepareEach and Complete, too), the report's; a
/// `blank` glyph whose box has no columns stays NoInk.
void TakeResults(GlyphReport& report, std::vector<OutputResult> results, bool blank = false);

/// MeasureGlyph: how far the pen moves over `character` in the font selected into `dc`;
/// nothing when the settings would pass the Character over as lacking from the face.
std::optional<int> MeasureGlyph(HDC dc, std::string_view character, const ExportSettings& settings);

} // namespace engine
