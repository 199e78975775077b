#pragma once
/// Outputs of the export: where drawn glyphs go. The exporter (GlyphExporter.h) draws each
/// glyph once and hands it to one output, which may be a list of outputs; each output
/// makes its files from the glyph, or gathers glyphs into a file it writes when the
/// export ends.
///
/// Glossary. Drawn glyph: a Character drawn on the surface, with its box. Box: the
/// columns an output stores (the ink columns, or the pen's advance, or a fixed cell,
/// as the export asks) over the cell's height. Result: what became of one file.

#include "FileWriter.h"
#include "Gdi.h"
#include "GlyphPixels.h"

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {

class PlacedFiles;

/// A glyph's signed distance field: one byte a pixel over `box` (surface pixels, the
/// glyph's box grown by `spread` on every side), rows top-down; 128 on the outline,
/// brighter inside, 0 and 255 at `spread` pixels or more outside and inside.
struct GlyphField {
    int spread = 0;
    GlyphCrop box{0, 0, 0, 0};
    std::vector<std::uint8_t> values;
};

/// A glyph as drawn: what an output takes.
struct DrawnGlyph {
    /// The Character: ANSI bytes, or a wide Character (WideCharacter.h).
    std::string_view character;
    /// The cell metrics of the font it was drawn in.
    TEXTMETRICA metrics;
    /// The box: the columns the export keeps, over the cell's height.
    GlyphCrop crop;
    /// The surface it lies on, valid until the next glyph is drawn.
    PixelView pixels;
    /// The surface's background.
    COLORREF backColor;
    /// The surface column where the pen started: the cell's left edge.
    int penX;
    /// How far the pen moves over the Character, when the export measured it; else 0.
    int advance;
    /// Whether it left no ink (a space): its box is then only its advance or cell.
    bool blank = false;
    /// Its distance field, when the export makes one: the outputs that store pixels store
    /// it in place of the drawn pixels. Null otherwise.
    const GlyphField* field = nullptr;
};

/// What became of one Character, or of one of its files.
enum class GlyphOutcome {
    Written,       ///< its file is written (in a dry run, named)
    Gathered,      ///< an output keeps it for a file it writes when the export ends
    NoMetrics,     ///< the font gave no metrics, so nothing was drawn
    NoInk,         ///< it left no ink in the scanned region, and its box has no columns
    Lacking,       ///< the face lacks it and the settings pass such glyphs over
    NoName,        ///< no file name (or, for a gathering output, no code point) can be made for it
    OutOfMemory,   ///< the bytes of its file could not be had
    Failed,        ///< its file could not be written
    FolderMissing, ///< its file could not be written because its folder is gone
    TooLarge,      ///< it is larger than the file gathering it can hold (a page of the atlas)
    NoOutline,     ///< a distance field was asked for, and the font has no outline for it (a bitmap strike)
};

/// What became of one file.
struct OutputResult {
    OutputResult(GlyphOutcome outcome = GlyphOutcome::Written, std::string path = {}, std::error_code error = {})
        : outcome(outcome), path(std::move(path)), error(error)
    {
    }

    GlyphOutcome outcome = GlyphOutcome::Written;
    /// The file: written, to be written, or the one that could not be written.
    std::string path;
    /// Why the file could not be written.
    std::error_code error;
    /// In a folder that folds case: the path the file's character gave it, which showed
    /// another file of the same export there, so that the file took its path by code
    /// point instead; else empty.
    std::string ownPath;
};

/// WriteResult: the result of writing the file at `path`, where writing it ended with
/// `error`: Written, or FolderMissing when the folder it was to go into is gone, else
/// Failed.
OutputResult WriteResult(std::string path, std::error_code error);

/// One file of a glyph made ready on any thread, to be put in place later, in list order.
struct PreparedResult {
    /// What became of the file so far: Written, once its bytes are in `file`, or why
    /// there are none.
    OutputResult result;
    /// The bytes to put at the result's path.
    PreparedFile file;
    /// Where the folder folds case: the path the file takes by its code point when its own
    /// name shows another file of the export, and the fingerprint of its bytes
    /// (ContentFingerprint). Else empty and 0.
    std::string byCodePoint;
    std::uint64_t fingerprint = 0;
};

/// PlacePrepared: puts each prepared file in place, in order: what became of each file.
/// With `placed`, the record of the files placed in a folder that folds case, a file with
/// a path by code point whose own path shows another file of the record takes the path by
/// code point, and each file placed joins the record.
std::vector<OutputResult> PlacePrepared(std::vector<PreparedResult> prepared, PlacedFiles* placed = nullptr);

/// CodePointOf: the Unicode code point of `character` (either kind, WideCharacter.h),
/// which outputs that describe glyphs by code point use; nothing when its bytes do not
/// convert.
std::optional<char32_t> CodePointOf(std::string_view character);

/// An output of the export.
class GlyphOutput {
public:
    virtual ~GlyphOutput() = default;
    /// Takes `glyph`; what became of it, one result for each file it goes into.
    virtual std::vector<OutputResult> Take(const DrawnGlyph& glyph) = 0;
    /// Whether it takes a blank glyph whose box has no columns (a space boxed by its ink):
    /// an output that describes every character with its advance (the atlas, the C file)
    /// does; one that makes a picture of the box does not, and is not handed one.
    virtual bool TakesBlank() const { return false; }
    /// Ends the export, which took every glyph it will: the results of the files
    /// written only now.
    virtual std::vector<OutputResult> Finish() { return {}; }

    /// Whether the output makes a file of each glyph alone, so that Prepare does Take's
    /// work on any thread, several glyphs at once; else it gathers the glyphs it takes.
    virtual bool FileEach() const { return false; }
    /// With FileEach: Take's files of `glyph`, made whole but not yet in place; putting
    /// them in place (Place) gives Take's results.
    virtual std::vector<PreparedResult> Prepare(const DrawnGlyph& /*glyph*/) const { return {}; }
    /// With FileEach: puts the files Prepare made in place, in the order the glyphs came
    /// (PlacePrepared).
    virtual std::vector<OutputResult> Place(std::vector<PreparedResult> prepared) { return PlacePrepared(std::move(prepared)); }
};

/// Several outputs as one: each glyph goes to every output, in the order they were
/// added, and so do their results.
class OutputList : public GlyphOutput {
public:
    /// Adds `output` after those added before.
    void Add(std::unique_ptr<GlyphOutput> output);

    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;
    std::vector<OutputResult> Finish() override;
    /// Whether any of the outputs takes a blank glyph; only those are handed one.
    bool TakesBlank() const override;

    /// The files of `glyph` that the outputs making a file of each glyph make ready
    /// (GlyphOutput::Prepare), on any thread: an entry for each output, empty for those
    /// that gather.
    std::vector<std::vector<PreparedResult>> PrepareEach(const DrawnGlyph& glyph) const;
    /// Whether some output gathers the glyphs it takes.
    bool Gathers() const;
    /// Ends the Take that PrepareEach began, on the thread that owns the outputs, in the
    /// order the glyphs came: each output's prepared files put in place, and `glyph`
    /// taken by the outputs that gather (when there are). Take's results.
    std::vector<OutputResult> Complete(std::vector<std::vector<PreparedResult>> prepared, const DrawnGlyph* glyph);

private:
    std::vector<std::unique_ptr<GlyphOutput>> outputs_;
};

} // namespace engine
