/*
 * Lays out the gathered glyphs as a grid of labelled cells on one or more PNG pages. Take stores
 * each glyph's code point, crop and kept pixels in taking order. Finish uses Measure to find the
 * widest box or label, the tallest box and the text line height, sizes a cell from them, and asks
 * LayOutSheet for columns and rows per page. It then draws each page with PageFile and writes it
 * to SheetPagePath's name. A dry run keeps only the boxes, so the layout is still computed, and it
 * reports the page paths without drawing.
 */
#include "ContactSheet.h"

#include "CodePage.h"
#include "FileWriter.h"
#include "Graphics.h"
#include "PngFile.h"
#include "WideText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace engine {

namespace {

/// A cell: a border line on its left and top, a margin, the box over its ground, a gap,
/// the character's line and the code point's line, a margin.
constexpr int kBorder = 1;
constexpr int kMargin = 4;
constexpr int kGap = 3;
// White paper, grey border lines, a lighter grey ground showing each box's extent, and a grey
// code-point label.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kBorderColour = RGB(176, 176, 176);
constexpr COLORREF kGround = RGB(228, 228, 228);
constexpr COLORREF kCodePointColour = RGB(96, 96, 96);

/// The two lines under a glyph: its character, and its code point as U+XXXX.
std::pair<std::u16string, std::u16string> Labels(char32_t codePoint)
{
    // The name is widened byte by byte, which holds for its ASCII "U+XXXX" text.
    const std::string name = CodePointName(codePoint);
    return {Utf16Of(codePoint), std::u16string(name.begin(), name.end())};
}

int TextWidth(HDC dc, const std::u16string& text)
{
    // Stays 0 when the measurement fails.
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, WideText(text), static_cast<int>(text.size()), &size);
    return size.cx;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

int CellWidth(int contentWidth)
{
    // Only the left border is counted; the next cell's left line closes the cell, and PageSize
    // adds the last column's line. For example, content 20 gives 1 + 4 + 20 + 4 = 29.
    return kBorder + kMargin + contentWidth + kMargin;
}

int CellHeight(int boxHeight, int lineHeight)
{
    return kBorder + kMargin + boxHeight + kGap + 2 * lineHeight + kMargin;
}

} // namespace

int SheetLayout::Pages() const
{
    // Rounded-up division, e.g. 7 rows at 3 a page give 3 pages; 0 when the layout is empty.
    return rowsPerPage == 0 ? 0 : (rows + rowsPerPage - 1) / rowsPerPage;
}

SIZE SheetLayout::PageSize(int page) const
{
    // The last page may hold fewer rows, e.g. 7 rows at 3 a page leave 1 row on page 2; the extra
    // kBorder is the closing right and bottom line.
    const int pageRows = std::min(rowsPerPage, rows - page * rowsPerPage);
    return SIZE{columns * cellWidth + kBorder, pageRows * cellHeight + kBorder};
}

SheetLayout LayOutSheet(int count, int cellWidth, int cellHeight, int maxSide)
{
    SheetLayout layout{count, 0, 0, 0, cellWidth, cellHeight};
    if (count < 1)
        return layout;
    // At least one column and row fit, even when a cell is larger than maxSide.
    const int columnsFit = std::max(1, (maxSide - kBorder) / cellWidth);
    const int rowsFit = std::max(1, (maxSide - kBorder) / cellHeight);
    // Columns for a square of all the cells, as far as a page has room.
    const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) * cellHeight / cellWidth)));
    layout.columns = std::clamp(square, 1, std::min(columnsFit, count));
    layout.rows = (count + layout.columns - 1) / layout.columns;
    // Rows beyond what fits on one page spill onto further pages.
    layout.rowsPerPage = std::min(layout.rows, rowsFit);
    return layout;
}

std::string SheetPagePath(const std::string& path, int page)
{
    // Page 0 keeps the path; later pages drop a ".png" ending in any case and add "_N.png", so
    // "sheet.PNG" at page 2 becomes "sheet_2.png".
    if (page == 0)
        return path;
    std::string stem = path;
    if (stem.size() >= 4) {
        std::string extension = stem.substr(stem.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".png")
            stem.resize(stem.size() - 4);
    }
    return stem + "_" + std::to_string(page) + ".png";
}

ContactSheet::ContactSheet(std::string path, bool dryRun) : path_(std::move(path)), dryRun_(dryRun) {}

std::vector<OutputResult> ContactSheet::Take(const DrawnGlyph& glyph)
{
    const std::optional<char32_t> codePoint = CodePointOf(glyph.character);
    if (!codePoint)
        return {{GlyphOutcome::NoName, {}, {}}};
    // A dry run lays out the boxes alone.
    std::optional<KeptPixels> pixels = KeptPixels{};
    if (!dryRun_)
        pixels = KeepPixels(glyph.pixels, glyph.crop, glyph.backColor, true);
    const OutputResult noMemory{GlyphOutcome::OutOfMemory, path_, std::make_error_code(std::errc::not_enough_memory)};
    if (!pixels)
        return {noMemory};
    // A failed append is reported as OutOfMemory, like a failed KeepPixels.
    try {
        glyphs_.push_back(Glyph{*codePoint, glyph.crop, std::move(*pixels)});
    } catch (const std::bad_alloc&) {
        return {noMemory};
    }
    return {{GlyphOutcome::Gathered, path_, {}}};
}

ContactSheet::CellContent ContactSheet::Measure() const
{
    CellContent content;
    // A 1 x 1 surface supplies a device context for the font's metrics. Without it, label widths
    // are not counted and lineHeight keeps its initial value.
    OffscreenSurface surface(1, 1);
    HDC dc = surface.Valid() ? surface.Canvas().Handle() : nullptr;
    TEXTMETRICA metrics{};
    if (dc != nullptr && GetTextMetricsA(dc, &metrics))
        content.lineHeight = metrics.tmHeight;
    for (const Glyph& g : glyphs_) {
        content.width = std::max(content.width, g.box.width);
        content.boxHeight = std::max(content.boxHeight, g.box.height);
        if (dc != nullptr) {
            const auto [character, codePoint] = Labels(g.codePoint);
            content.width = std::max({content.width, TextWidth(dc, character), TextWidth(dc, codePoint)});
        }
    }
    return content;
}

std::optional<std::vector<std::uint8_t>> ContactSheet::PageFile(const SheetLayout& layout, const CellContent& content, int page) const
{
    const SIZE size = layout.PageSize(page);
    OffscreenSurface surface(size.cx, size.cy);
    BITMAP bitmap{};
    // Drawing needs a bitmap whose pixels are directly addressable; otherwise nothing is returned
    // and Finish reports the page as out of memory.
    if (!surface.Valid() || GetObjectA(surface.Bitmap(), sizeof bitmap, &bitmap) == 0 || bitmap.bmBits == nullptr)
        return std::nullopt;
    auto* bits = static_cast<COLORREF*>(bitmap.bmBits);
    // The stride is counted in pixels, not bytes.
    const std::ptrdiff_t stride = bitmap.bmWidthBytes / static_cast<LONG>(sizeof(COLORREF));
    HDC dc = surface.Canvas().Handle();
    Fill(dc, RECT{0, 0, size.cx, size.cy}, kPaper);
    // columns + 1 vertical lines, the last on the right edge; the horizontal lines run down to the
    // bottom edge.
    for (int column = 0; column <= layout.columns; ++column)
        Fill(dc, RECT{column * layout.cellWidth, 0, column * layout.cellWidth + kBorder, size.cy}, kBorderColour);
    for (int row = 0; row * layout.cellHeight < size.cy; ++row)
        Fill(dc, RECT{0, row * layout.cellHeight, size.cx, row * layout.cellHeight + kBorder}, kBorderColour);
    SetBkMode(dc, TRANSPARENT);
    // The glyphs on this page, in taking order, e.g. page 1 at 3 rows of 14 starts at glyph 42.
    const int first = page * layout.rowsPerPage * layout.columns;
    const int last = std::min(static_cast<int>(glyphs_.size()), first + layout.rowsPerPage * layout.columns);
    for (int i = first; i < last; ++i) {
        const Glyph& g = glyphs_[static_cast<std::size_t>(i)];
        // For example, the 16th glyph on a page of 14 columns goes to column 1, row 1.
        const int left = (i - first) % layout.columns * layout.cellWidth + kBorder + kMargin;
        const int top = (i - first) / layout.columns * layout.cellHeight + kBorder + kMargin;
        Fill(dc, RECT{left, top, left + content.width, top + content.boxHeight}, kGround);
        // The glyph is centred across the widest box and aligned to its top, written straight into
        // the bitmap's pixels.
        PutPixels(g.pixels, bits, stride, left + (content.width - g.box.width) / 2, top);
        const auto [character, codePoint] = Labels(g.codePoint);
        const int labelTop = top + content.boxHeight + kGap;
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, left + (content.width - TextWidth(dc, character)) / 2, labelTop, WideText(character), static_cast<int>(character.size()));
        SetTextColor(dc, kCodePointColour);
        TextOutW(dc, left + (content.width - TextWidth(dc, codePoint)) / 2, labelTop + content.lineHeight, WideText(codePoint),
                 static_cast<int>(codePoint.size()));
    }
    // The finished page is encoded as a 24-bit PNG.
    return BuildPngFile(PixelView{bits, size.cx, size.cy, stride}, GlyphCrop{0, 0, size.cx, size.cy}, kPaper, PixelDepth{24, 128});
}

std::vector<OutputResult> ContactSheet::Finish()
{
    // With no glyphs nothing is written and there are no results.
    if (glyphs_.empty())
        return {};
    const CellContent content = Measure();
    const SheetLayout layout = LayOutSheet(static_cast<int>(glyphs_.size()), CellWidth(content.width),
                                           CellHeight(content.boxHeight, content.lineHeight));
    std::vector<OutputResult> results;
    for (int page = 0; page < layout.Pages(); ++page) {
        std::string path = SheetPagePath(path_, page);
        if (dryRun_) {
            results.push_back({GlyphOutcome::Written, std::move(path), {}});
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> bytes = PageFile(layout, content, page);
        // One result per page; a page that cannot be drawn gets OutOfMemory and later pages are
        // still tried.
        results.push_back(bytes ? WriteResult(path, WriteNamedFile(path, *bytes))
                                : OutputResult{GlyphOutcome::OutOfMemory, path, std::make_error_code(std::errc::not_enough_memory)});
    }
    glyphs_.clear();
    return results;
}

} // namespace engine
