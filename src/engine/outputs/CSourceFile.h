#pragma once
/// The C source file: every glyph of the export in one header, NAME.h, for C99 and C++
/// programs (firmware, games) that draw text from bitmaps. For each glyph its code point,
/// width, height, x offset (the box's left column from the pen) and advance, and its
/// bitmap as a static const byte array in a brace list; NAME_table, the glyphs sorted by
/// code point, and NAME_find to look one up by binary search; the cell height and ascent.
///
/// Bitmaps, top row first. Rows layout: each row (width + 7) / 8 bytes, the leftmost
/// pixel in the most significant bit. Columns layout: pages of 8 rows, top page first,
/// each page a byte a column from the left, the page's top row in the least significant
/// bit, as page-addressed displays take them. A 1-bit pixel is 1 where it is ink; an
/// 8-bit pixel (rows only, a byte each) is its ink, 0 to 255.

#include "GlyphOutput.h"
#include "GlyphPixels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// How the bits of a 1-bit bitmap are packed.
enum class CLayout {
    Rows,    ///< a row at a time, the leftmost pixel in the most significant bit
    Columns, ///< 8 rows at a time, a byte a column, the top row in the least significant bit
};

/// What the C file is called and how it stores the bitmaps.
struct CSourceOptions {
    /// The file's name without ".h", and the prefix of every name in it: a C identifier.
    std::string name = "glyphs";
    /// 1 or 8 bits a pixel.
    PixelDepth depth{1, 128};
    /// Columns packs 1-bit pixels alone; 8-bit pixels are stored in rows whatever this says.
    CLayout layout = CLayout::Rows;
};

/// One glyph as the C file holds it.
struct CGlyph {
    std::uint32_t codePoint;
    /// The Character, UTF-8, for a comment.
    std::string text;
    int width;
    int height;
    int xOffset;
    int advance;
    std::vector<std::uint8_t> bitmap;
};

/// Whether `name` can name the C file and prefix its names, each of which is `name`, an
/// underscore and a word: a letter, then letters, digits and underscores, with no two
/// underscores together and none at the end (such names are reserved in C++).
bool IsCSourceName(std::string_view name);

/// CGlyphBitmap: the bytes of `crop` in the C file's layout, each pixel read from
/// `pixels` (CLR_INVALID as `backColor`). Nothing when the memory cannot be had.
std::optional<std::vector<std::uint8_t>> CGlyphBitmap(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                      const CSourceOptions& options);

/// CSourceText: the text of the C file holding `glyphs` (in any order), whose cells are
/// `cellHeight` rows high with the baseline `ascent` rows below the top.
std::string CSourceText(std::vector<CGlyph> glyphs, int cellHeight, int ascent, const CSourceOptions& options);

/// The C file as an output: gathers the glyphs and writes NAME.h, whole or not at all,
/// when the export ends.
class CSourceFile : public GlyphOutput {
public:
    /// The file NAME.h in the folder `folderText` names, or in the folder of
    /// `listFileName` when it is empty. A dry run names the file and writes nothing.
    CSourceFile(std::string folderText, std::string listFileName, CSourceOptions options, bool dryRun);

    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;
    bool TakesBlank() const override { return true; }
    std::vector<OutputResult> Finish() override;

private:
    std::string path_;
    CSourceOptions options_;
    bool dryRun_;
    std::vector<CGlyph> glyphs_;
    int cellHeight_ = 0;
    int ascent_ = 0;
};

} // namespace engine
