#pragma once
/// The texture atlas: every glyph of the export, the same box as its file, packed onto
/// pages of one size (PNG files NAME_0.png, NAME_1.png...) by stb_rect_pack, and described
/// in a BMFont descriptor (BmFont.h), NAME.fnt (NAME.json for JSON), that game engines
/// load bitmap fonts from.
///
/// Glossary. Rectangle: the place of one glyph on a page, its box with the padding around
/// it. Padding: background pixels around a box inside its rectangle, so that filtering
/// never reaches a neighbour's ink. Spacing: pixels left between two rectangles.

#include "BmFont.h"
#include "Gdi.h"
#include "GlyphOutput.h"
#include "GlyphPixels.h"
#include "PngFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The sides of a page that the atlas chooses for itself: powers of two from the first
/// to the second.
constexpr int kAutoPageSmallest = 64;
constexpr int kAutoPageLargest = 4096;

/// What the atlas is called and how it lays its glyphs out.
struct AtlasOptions {
    /// The files' names: NAME_0.png... and the descriptor. A file name, no folder.
    std::string name;
    /// Every page's size; with `autoPageSize`, ignored.
    int pageWidth = 512;
    int pageHeight = 512;
    /// The page size chosen when the glyphs are all in (AutoPageSize).
    bool autoPageSize = false;
    int padding = 0;
    int spacing = 1;
    /// The pages' pixels, as the PNG files of glyphs have them (BuildPngFile): 8 bits
    /// grey with alpha, 24 opaque RGB, 1 grey.
    PixelDepth depth{8, 128};
    /// The ink's colour on the pages: white, which a tint multiplies into any colour, or
    /// black as the glyph files have it.
    InkColour ink = InkColour::White;
    BmFontForm form = BmFontForm::Text;
    /// With 2 or more, the pages hold the glyphs' distance fields (GlyphField), which
    /// reach this many pixels either side of the outlines: the field as alpha under white
    /// (InkColour::White), or as grey and alpha alike (Black); 8 bits only.
    int distanceField = 0;
    /// The face as the descriptor names it.
    std::string face;
    /// With kerning pairs: the device context whose selected font drew the glyphs, asked
    /// for its pairs (GetKerningPairsAmongW) when the export ends; null for none.
    HDC kerningFont = nullptr;
};

/// A place on a page: which page, and the top-left corner of the rectangle.
struct AtlasPlace {
    int page = 0;
    int x = 0;
    int y = 0;
};

/// AtlasRectangle: the size of the rectangle that a glyph of the box `crop` needs.
SIZE AtlasRectangle(const GlyphCrop& crop, int padding);

/// PackAtlas: places the rectangles of `sizes` (each no larger than a page) on as few
/// pages of `pageWidth` × `pageHeight` as stb_rect_pack manages, page after page, with
/// `spacing` pixels between any two on a page (none needed at the page's edges). One
/// place for each size, in their order. Nothing when the packer's memory cannot be had,
/// or a size is larger than a page after all.
std::optional<std::vector<AtlasPlace>> PackAtlas(const std::vector<SIZE>& sizes, int pageWidth, int pageHeight, int spacing);

/// AutoPageSize: the page size for rectangles of `sizes` with `spacing` between them: the
/// smallest page (by area) whose sides are powers of two from kAutoPageSmallest to
/// kAutoPageLargest, square or twice as wide as high, that holds them all on one page;
/// when none does, the largest square. Nothing when a rectangle is larger than that, or
/// the packer's memory cannot be had.
std::optional<SIZE> AutoPageSize(const std::vector<SIZE>& sizes, int spacing);

/// AtlasChannels: what the channels of the pages of `depth` and `ink` hold (distance
/// fields in place of the glyphs with `fields`), as `common` says it; the channels of `scaleW`, `scaleH` and the rest are left as they are.
void AtlasChannels(const PixelDepth& depth, InkColour ink, bool fields, BmFontCommon* common);

/// The descriptor file's name for `options`: NAME.fnt, or NAME.json for JSON.
std::string AtlasDescriptorName(const AtlasOptions& options);

/// The atlas as an output: gathers the glyphs, and when the export ends packs them and
/// writes the pages, then the descriptor, each whole or not at all; the descriptor only
/// when every page was written.
class TextureAtlas : public GlyphOutput {
public:
    /// The files in the folder `folderText` names, or in the folder of `listFileName`
    /// when it is empty. A dry run packs the glyphs, names the files and writes nothing.
    TextureAtlas(std::string folderText, std::string listFileName, AtlasOptions options, bool dryRun);

    /// Gathered; NoName for a Character without a code point; TooLarge for a glyph whose
    /// rectangle (AtlasRectangle) is larger than a page (than the largest of
    /// `autoPageSize`). A glyph with a distance field is stored as its field, the field's
    /// box in place of the glyph's. A blank glyph (a box without columns or rows, or whose every pixel
    /// is the background) takes no place on a page: its char is 0 wide and 0 high at 0, 0,
    /// with its advance.
    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;
    bool TakesBlank() const override { return true; }
    std::vector<OutputResult> Finish() override;

    /// The size of the pages written by Finish: the options', or the one chosen.
    SIZE PageSize() const { return SIZE{pageWidth_, pageHeight_}; }

private:
    struct Glyph {
        std::uint32_t codePoint;
        /// Empty for a blank glyph.
        GlyphCrop box;
        /// The box's top-left corner from the pen at the top of the cell.
        int xOffset;
        int yOffset;
        int advance;
        KeptPixels pixels;
    };

    /// The PNG file of page `page`, the glyphs at `places`; nothing without the memory.
    std::optional<std::vector<std::uint8_t>> PageFile(const std::vector<AtlasPlace>& places, int page) const;
    /// The descriptor of the glyphs at `places` on `pageCount` pages.
    BmFont Descriptor(const std::vector<AtlasPlace>& places, int pageCount) const;
    /// Whether the glyph is blank: it takes no place on a page.
    static bool Blank(const Glyph& glyph) { return glyph.box.width == 0; }

    std::string folder_;
    AtlasOptions options_;
    bool dryRun_;
    std::vector<Glyph> glyphs_;
    int pageWidth_;
    int pageHeight_;
    /// Of the first glyph that is not blank: the cell's height (until then, the font's).
    int lineHeight_ = 0;
    bool lineHeightKnown_ = false;
    /// Of the first glyph: the ascent, the em height and the style.
    int base_ = 0;
    int size_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    /// The surface's background, which the pages are filled with.
    COLORREF back_ = RGB(255, 255, 255);
};

} // namespace engine
