#pragma once
/// Exporting one glyph: the surface cleared, the Character drawn and captured, its crop
/// found, and the drawn glyph handed to an output, which makes its file. The window's
/// ExportGlyph, inkcast-export, the tests and the benchmarks all export through here.
///
/// Glossary. Output: where drawn glyphs go (the glyph files, or only their names in a
/// dry run); it takes each glyph once, in list order. Report: what became of one
/// Character.

#include "Gdi.h"
#include "Graphics.h"
#include "InkScan.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

/// What the export asks of the font besides drawing, for outputs and reports that
/// need it.
struct ExportSettings {
    /// Ask the font whether it has a glyph for the Character (GetGlyphIndicesA).
    bool findMissing = false;
    /// Hand a glyph that the face lacks to no output (needs findMissing).
    bool skipMissing = false;
    /// Measure how far the pen moves over the Character (GetTextExtentPoint32A).
    bool measureAdvance = false;
};

/// A glyph as drawn: what an output takes.
struct DrawnGlyph {
    /// The Character, ANSI bytes.
    std::string_view character;
    /// The cell metrics of the font it was drawn in.
    TEXTMETRICA metrics;
    /// The crop: the ink columns over the cell's height.
    GlyphCrop crop;
    /// The surface it lies on, valid until the next glyph is drawn.
    PixelView pixels;
    /// The surface's background.
    COLORREF backColor;
};

/// What became of one Character.
enum class GlyphOutcome {
    Written,       ///< the output took it: its file is written (in a dry run, named)
    NoMetrics,     ///< the font gave no metrics, so nothing was drawn
    NoInk,         ///< it left no ink in the scanned region
    Lacking,       ///< the face lacks it and the settings pass such glyphs over
    NoName,        ///< no file name can be made for it
    OutOfMemory,   ///< the bytes of its file could not be had
    Failed,        ///< its file could not be written
    FolderMissing, ///< its file could not be written because its folder is gone
};

/// What an output did with a glyph.
struct OutputResult {
    GlyphOutcome outcome = GlyphOutcome::Written;
    /// The file: written, or the one that could not be written.
    std::string path;
    /// Why the file could not be written.
    std::error_code error;
};

/// An output of the export.
class GlyphOutput {
public:
    virtual ~GlyphOutput() = default;
    /// Takes `glyph` and says what became of it.
    virtual OutputResult Take(const DrawnGlyph& glyph) = 0;
};

/// The glyph files: each glyph as a 24-bit BMP file (BitmapFile.h) named after its
/// Character (GlyphFilePath) and written whole or not at all (WriteWholeFile).
class BitmapFiles : public GlyphOutput {
public:
    /// Files in the folder `folderText` names, or in the folder of `listFileName` when
    /// it is empty. A dry run names each file and writes nothing.
    BitmapFiles(std::string folderText, std::string listFileName, bool dryRun = false);

    OutputResult Take(const DrawnGlyph& glyph) override;

private:
    std::string folderText_;
    std::string listFileName_;
    bool dryRun_;
};

/// What became of one Character, with what was learnt of it on the way.
struct GlyphReport {
    GlyphOutcome outcome = GlyphOutcome::NoMetrics;
    /// The file, for the outcomes that have one.
    std::string path;
    /// Why the file could not be had or written.
    std::error_code error;
    /// The font's cell metrics, unless NoMetrics.
    TEXTMETRICA metrics{};
    /// The crop, when the Character left ink.
    std::optional<GlyphCrop> crop;
    /// With findMissing: whether the face lacks the glyph.
    bool missing = false;
    /// With measureAdvance: how far the pen moves over the Character.
    int advance = 0;
};

/// ExportGlyph: fills the placement's area with its background through `canvas`, draws
/// `character` (ANSI bytes) at the placement's point on `dc`, the device context of
/// `canvas` into which the caller has selected the font, reads the font's metrics, scans
/// for the crop (a vertical face's rows and columns the other way round), and hands the
/// glyph to `output`.
GlyphReport ExportGlyph(TCanvas& canvas, HDC dc, bool vertical, std::string_view character, const GlyphPlacement& placement,
                        GlyphOutput& output, const ExportSettings& settings = {});

} // namespace engine
