#pragma once
/// Glyph files: a file for each glyph, named after its Character (GlyphFilePath with the
/// format's extension) and written whole or not at all (WriteWholeFile). BitmapFiles
/// writes BMP files (BitmapFile.h), PngFiles PNG files (PngFile.h). A glyph with a
/// distance field is stored as its field, 8-bit greys (a BMP file's palette indices),
/// whatever the depth.

#include "FoldingFolder.h"
#include "GlyphName.h"
#include "GlyphOutput.h"
#include "GlyphPixels.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// A file for each glyph, in the format a subclass encodes.
class GlyphFiles : public GlyphOutput {
public:
    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;
    bool FileEach() const override { return true; }
    /// The glyph's file, its bytes written but not yet named.
    std::vector<PreparedResult> Prepare(const DrawnGlyph& glyph) const override;
    /// Names the files, as KeepApart says.
    std::vector<OutputResult> Place(std::vector<PreparedResult> prepared) override;

    /// Keeps the files apart in a folder that folds case, `placed` the record of those
    /// placed there (WatchForFolding; nothing for a folder that keeps cases apart): a
    /// file named after its character whose name shows another file of the export takes
    /// its name by code point ("U+FF41.bmp"), and a file that already holds the bytes is
    /// written anew, so that its name is asked about. Before the first glyph.
    void KeepApart(std::unique_ptr<PlacedFiles> placed) { placed_ = std::move(placed); }

protected:
    /// Files ending in `extension` in the folder `folderText` names, or in the folder of
    /// `listFileName` when it is empty, named as `naming` says. A dry run names each file
    /// and writes nothing.
    GlyphFiles(std::string folderText, std::string listFileName, std::string extension, bool dryRun, GlyphNaming naming);

    /// The bytes of the glyph's file; nothing when the memory for them cannot be had.
    virtual std::optional<std::vector<std::uint8_t>> Encode(const DrawnGlyph& glyph) const = 0;

private:
    std::string folderText_;
    std::string listFileName_;
    std::string extension_;
    bool dryRun_;
    GlyphNaming naming_;
    std::unique_ptr<PlacedFiles> placed_;
};

/// Each glyph as a BMP file, "<name>.bmp".
class BitmapFiles : public GlyphFiles {
public:
    /// As GlyphFiles, at `depth` (24 bits: the colours as drawn).
    BitmapFiles(std::string folderText, std::string listFileName, bool dryRun = false, PixelDepth depth = {},
                GlyphNaming naming = GlyphNaming::Character);

protected:
    std::optional<std::vector<std::uint8_t>> Encode(const DrawnGlyph& glyph) const override;

private:
    PixelDepth depth_;
};

/// Each glyph as a PNG file, "<name>.png".
class PngFiles : public GlyphFiles {
public:
    /// As GlyphFiles, at `depth` (see BuildPngFile).
    PngFiles(std::string folderText, std::string listFileName, bool dryRun, PixelDepth depth,
             GlyphNaming naming = GlyphNaming::Character);

protected:
    std::optional<std::vector<std::uint8_t>> Encode(const DrawnGlyph& glyph) const override;

private:
    PixelDepth depth_;
};

} // namespace engine
