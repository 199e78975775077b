#pragma once
/// The contact sheet: every glyph of the export on a grid, in list order, each in a cell
/// with thin borders and its character and code point under it, written as 24-bit PNG
/// pages no side of which exceeds 4096 pixels (FILE.png, then FILE_1.png, FILE_2.png...),
/// for looking over a whole export at a glance. The glyphs keep the colours they were
/// drawn in, each box over a light grey ground that shows its extent; the labels are
/// drawn through GDI in the small face of the window's text (ＭＳ Ｐゴシック, 12 pixels).

#include "GlyphOutput.h"
#include "GlyphPixels.h"

#include <string>
#include <vector>

namespace engine {

/// The longest side a page of the sheet has, unless one cell is longer.
constexpr int kSheetMaxSide = 4096;

/// How the cells of a sheet lie on its pages. Every page but the last holds rowsPerPage
/// rows; the last cell row may be part full. A border line closes the right and bottom.
struct SheetLayout {
    int count = 0;
    int columns = 0;
    int rows = 0;
    int rowsPerPage = 0;
    int cellWidth = 0;
    int cellHeight = 0;

    /// How many pages.
    int Pages() const;
    /// The size of page `page`.
    SIZE PageSize(int page) const;
};

/// LayOutSheet: the layout of `count` cells of `cellWidth` × `cellHeight` (borders
/// included) on pages no side of which exceeds `maxSide`: as near square a grid as
/// fits on one page, else as many columns and rows as fit on a page. Pages of one row or
/// column when a cell is longer than `maxSide` itself.
SheetLayout LayOutSheet(int count, int cellWidth, int cellHeight, int maxSide = kSheetMaxSide);

/// SheetPagePath: the file of page `page` of the sheet `path`: `path` itself for the
/// first; after it, "_N.png" in place of a closing ".png" (or after the name).
std::string SheetPagePath(const std::string& path, int page);

/// The sheet as an output: keeps the glyphs and writes the pages when the export ends,
/// each as a path the user names is written (WriteNamedFile): a file whole or not at
/// all, a device or FIFO as a stream. No glyphs, no pages.
class ContactSheet : public GlyphOutput {
public:
    /// The sheet at `path`. A dry run lays the pages out, names them and writes nothing.
    ContactSheet(std::string path, bool dryRun);

    /// Gathered; NoName for a Character without a code point.
    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;
    std::vector<OutputResult> Finish() override;

private:
    struct Glyph {
        char32_t codePoint;
        GlyphCrop box;
        KeptPixels pixels;
    };

    /// What a cell holds besides its borders: the widest box and label, the boxes'
    /// height and a label line's.
    struct CellContent {
        int width = 0;
        int boxHeight = 0;
        int lineHeight = 0;
    };

    CellContent Measure() const;
    /// The PNG file of page `page`; nothing when its surface or memory cannot be had.
    std::optional<std::vector<std::uint8_t>> PageFile(const SheetLayout& layout, const CellContent& content, int page) const;

    std::string path_;
    bool dryRun_;
    std::vector<Glyph> glyphs_;
};

} // namespace engine
