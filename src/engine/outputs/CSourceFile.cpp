/*
 * Turns drawn glyphs into one C header. Take converts each glyph into a CGlyph (code point, its
 * UTF-8 text, box size, x offset from the pen, advance, and bytes packed by CGlyphBitmap) and
 * appends it to glyphs_; the first glyph taken also fixes the cell height and ascent. Finish hands
 * the whole list to CSourceText, which sorts it by code point and builds the macros, the struct,
 * one array per inked glyph, the table and a binary-search lookup, then writes the text in a
 * single call. A dry run stores and writes nothing and reports only the path.
 */
#include "CSourceFile.h"

#include "CodePage.h"
#include "FileWriter.h"
#include "GlyphName.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

namespace engine {

namespace {

// Builds the include guard and macro prefix; each byte goes through unsigned char because toupper
// takes only unsigned char values or EOF.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Upper-case hex, zero-padded to at least `digits`; a wider value keeps all its digits, e.g.
// Hex(0x1F600, 4) gives "1F600".
std::string Hex(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

/// The name of a glyph's bitmap array.
std::string BitmapName(const std::string& name, std::uint32_t codePoint)
{
    // For example, name "glyphs" and U+0041 give "glyphs_u0041".
    return name + "_u" + Hex(codePoint, 4);
}

/// "/* U+0041 A */", the character left out where it has no visible form of its own (a
/// control, a space, a combining mark...), as a file name would leave it out.
std::string CodePointComment(const CGlyph& glyph)
{
    // Left out are C0 controls, DEL and the C1 range 0x7F-0x9F, and any code point
    // NamedByCodePoint reports.
    const bool invisible = glyph.codePoint < 0x20 || (glyph.codePoint >= 0x7F && glyph.codePoint < 0xA0)
        || NamedByCodePoint(glyph.codePoint);
    return "/* U+" + Hex(glyph.codePoint, 4) + (invisible ? std::string() : " " + glyph.text) + " */";
}

/// Whether the bitmaps are packed 8 rows a byte: columns layout, which 1-bit pixels alone have.
bool PackedInColumns(const CSourceOptions& options)
{
    // At 8 bits Columns is ignored and rows are used.
    return options.depth.bits == 1 && options.layout == CLayout::Columns;
}

/// How the bitmaps are laid out, for the file's opening comment.
std::string LayoutText(const CSourceOptions& options)
{
    // One of three texts: 8-bit rows, 1-bit columns, or 1-bit rows.
    if (options.depth.bits == 8)
        return " * Each bitmap is `height` rows, top row first, each row `width` bytes, a byte\n"
               " * a pixel from the left: its ink, 0 (none) to 255 (full).\n";
    if (PackedInColumns(options))
        return " * Each bitmap is (height + 7) / 8 pages of 8 rows, top page first, each page\n"
               " * `width` bytes, a byte a column from the left, the page's top row in the\n"
               " * least significant bit; a bit is 1 where the pixel is ink. Rows below the\n"
               " * cell in the last page are 0.\n";
    return " * Each bitmap is `height` rows, top row first, each row (width + 7) / 8 bytes,\n"
           " * the leftmost pixel in the most significant bit of the first byte; a bit is 1\n"
           " * where the pixel is ink, and the bits after the last pixel are 0.\n";
}

/// The bytes of a bitmap laid out on lines: one line a row (a page in columns layout).
void PutBytes(std::string& out, const CGlyph& glyph, const CSourceOptions& options)
{
    // Bytes per printed line: `width` for 8-bit rows or column pages, else (width + 7) / 8, e.g.
    // width 10 gives 2. Called only for glyphs with a nonzero width, as CSourceText skips the
    // others.
    const std::size_t line = options.depth.bits == 8 || PackedInColumns(options) ? static_cast<std::size_t>(glyph.width)
                                                                                : (static_cast<std::size_t>(glyph.width) + 7) / 8;
    for (std::size_t i = 0; i < glyph.bitmap.size(); ++i) {
        out += i % line == 0 ? "    " : " ";
        out += "0x" + Hex(glyph.bitmap[i], 2) + ",";
        // Breaks after every full line and after the last byte, so a short final line still ends.
        if ((i + 1) % line == 0 || i + 1 == glyph.bitmap.size())
            out += "\n";
    }
}

} // namespace

// Bytes of 0x80 and above are refused outright, because isalnum's answer for them depends on the
// locale. For example "font_8x8" passes; "_font", "font_", "a__b" and "8x8" fail.
bool IsCSourceName(std::string_view name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front())) || name.back() == '_'
        || name.find("__") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && (std::isalnum(u) || c == '_');
    });
}

std::optional<std::vector<std::uint8_t>> CGlyphBitmap(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                      const CSourceOptions& options)
{
    // Ink samples for 8 bits, single ink bits against the threshold for 1 bit.
    const RasterLayout layout{options.depth.bits == 8 ? Sample::Ink : Sample::InkBit, false, 1, options.depth.threshold};
    const std::size_t stride = RasterRowBytes(crop.width, layout);
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> pages;
    try {
        // Sizing happens inside try so that a crop too large to hold yields nothing instead of
        // throwing. The pages buffer is width times the rounded-up count of 8-row pages, e.g. 10 x
        // 12 gives 10 * 2 = 20 bytes, all zero.
        rows.resize(stride * static_cast<std::size_t>(crop.height));
        if (PackedInColumns(options))
            pages.resize(static_cast<std::size_t>(crop.width) * static_cast<std::size_t>((crop.height + 7) / 8));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    FillRaster(pixels, crop, backColor, layout, rows);
    // An empty pages buffer means rows layout, so the filled rows are the answer.
    if (pages.empty())
        return rows;
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            // Moves bit x of row y (most significant first) into bit y % 8 of column x in page y /
            // 8. For example, pixel (3, 10) is mask 0x10 of row byte 10 * stride and becomes bit 2
            // of pages[1 * width + 3]. Rows past the cell in the last page stay 0 from the resize.
            if (rows[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] & (0x80u >> (x % 8)))
                pages[static_cast<std::size_t>(y / 8) * static_cast<std::size_t>(crop.width) + static_cast<std::size_t>(x)]
                    |= static_cast<std::uint8_t>(1u << (y % 8));
        }
    }
    return pages;
}

std::string CSourceText(std::vector<CGlyph> glyphs, int cellHeight, int ascent, const CSourceOptions& options)
{
    // A stable sort keeps the given order among equal code points.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const CGlyph& a, const CGlyph& b) { return a.codePoint < b.codePoint; });
    const std::string& n = options.name;
    const std::string upper = Upper(n);
    const std::string type = n + "_glyph";
    const std::string table = n + "_table";
    std::string out;
    out += "/* " + n + ".h: glyph bitmaps made by inkcast-export.\n"
           " *\n" + LayoutText(options)
           + " * A glyph's box spans the cell's height; x_offset is the column of its left edge\n"
             " * counted from the pen, and advance how far the pen moves over it.\n"
             " * " + table + " is sorted by code point: " + n + "_find looks a glyph up in it.\n"
             " */\n";
    out += "#ifndef " + upper + "_H\n#define " + upper + "_H\n\n#include <stddef.h>\n#include <stdint.h>\n\n";
    // The count includes blank glyphs, which have table entries but no arrays.
    out += "#define " + upper + "_COUNT " + std::to_string(glyphs.size()) + "\n";
    out += "#define " + upper + "_CELL_HEIGHT " + std::to_string(cellHeight) + "\n";
    out += "#define " + upper + "_ASCENT " + std::to_string(ascent) + "\n";
    out += "#define " + upper + "_BITS_PER_PIXEL " + std::to_string(options.depth.bits) + "\n";
    out += "#define " + upper + "_COLUMN_LAYOUT " + std::string(PackedInColumns(options) ? "1" : "0") + "\n\n";
    out += "typedef struct " + type + " {\n"
           "    uint32_t code_point;   /* Unicode */\n"
           "    uint16_t width;        /* pixels */\n"
           "    uint16_t height;       /* pixels: the cell's height */\n"
           "    int16_t x_offset;      /* the box's left edge from the pen, in pixels */\n"
           "    int16_t advance;       /* how far the pen moves, in pixels */\n"
           "    const uint8_t *bitmap;\n"
           "} " + type + ";\n\n";
    for (const CGlyph& glyph : glyphs) {
        // A blank glyph (a space) has no bitmap, and C has no empty array.
        if (glyph.width == 0)
            continue;
        out += CodePointComment(glyph) + "\nstatic const uint8_t " + BitmapName(n, glyph.codePoint) + "[] = {\n";
        PutBytes(out, glyph, options);
        out += "};\n\n";
    }
    // A C array cannot be empty, so with no glyphs the table is left out and _find below returns
    // NULL without reading it.
    if (!glyphs.empty()) {
        out += "static const " + type + " " + table + "[" + upper + "_COUNT] = {\n";
        for (const CGlyph& glyph : glyphs) {
            // Fields follow the struct's order; a blank entry has a NULL bitmap and carries its
            // code-point comment here, since no array was written for it.
            out += "    {0x" + Hex(glyph.codePoint, 4) + ", " + std::to_string(glyph.width) + ", " + std::to_string(glyph.height)
                + ", " + std::to_string(glyph.xOffset) + ", " + std::to_string(glyph.advance) + ", "
                + (glyph.width == 0 ? "NULL" : BitmapName(n, glyph.codePoint)) + "}," + (glyph.width == 0 ? " " + CodePointComment(glyph) : "")
                + "\n";
        }
        out += "};\n\n";
    }
    out += "/* The glyph of `code_point`, or NULL when the table has none. */\n"
           "static inline const " + type + " *" + n + "_find(uint32_t code_point)\n{\n";
    if (glyphs.empty()) {
        // The cast uses the otherwise unused parameter, which keeps compilers from warning about
        // it.
        out += "    (void)code_point;\n    return NULL;\n";
    } else {
        // Finds the first entry not below code_point, then checks it matches. For table {0x20,
        // 0x41, 0x42} and 0x41: middle 1 is not below, so high = 1; middle 0 is below, so low = 1;
        // table[1] matches.
        out += "    size_t low = 0, high = " + upper + "_COUNT;\n"
               "    while (low < high) {\n"
               "        size_t middle = low + (high - low) / 2;\n"
               "        if (" + table + "[middle].code_point < code_point)\n"
               "            low = middle + 1;\n"
               "        else\n"
               "            high = middle;\n"
               "    }\n"
               "    return low < " + upper + "_COUNT && " + table + "[low].code_point == code_point ? &" + table
            + "[low] : NULL;\n";
    }
    out += "}\n\n#endif\n";
    return out;
}

// The path is fixed once; OutputFolder picks `folderText` or the list file's folder.
CSourceFile::CSourceFile(std::string folderText, std::string listFileName, CSourceOptions options, bool dryRun)
    : path_(OutputFolder(folderText, listFileName) + options.name + ".h"), options_(std::move(options)), dryRun_(dryRun)
{
}

std::vector<OutputResult> CSourceFile::Take(const DrawnGlyph& glyph)
{
    const std::optional<char32_t> codePoint = CodePointOf(glyph.character);
    // A character with no single code point yields NoName with no path.
    if (!codePoint)
        return {{GlyphOutcome::NoName, {}, {}}};
    if (dryRun_)
        return {{GlyphOutcome::Gathered, path_, {}}};
    // Only the first glyph's crop height and ascent are kept; later glyphs' values are not read.
    if (glyphs_.empty()) {
        cellHeight_ = glyph.crop.height;
        ascent_ = glyph.metrics.tmAscent;
    }
    // A blank glyph (a space) is its advance alone: no columns, no bitmap.
    if (glyph.blank) {
        // Width 0 and an empty bitmap mark a blank; its height is still the cell's.
        glyphs_.push_back(CGlyph{*codePoint, Utf8Of(*codePoint), 0, glyph.crop.height, 0, glyph.advance, {}});
        return {{GlyphOutcome::Gathered, path_, {}}};
    }
    std::optional<std::vector<std::uint8_t>> bitmap = CGlyphBitmap(glyph.pixels, glyph.crop, glyph.backColor, options_);
    // When the bitmap cannot be built, the glyph is not kept and the result is OutOfMemory.
    if (!bitmap)
        return {{GlyphOutcome::OutOfMemory, path_, std::make_error_code(std::errc::not_enough_memory)}};
    // x offset is the crop's left edge minus the pen position, e.g. left 12 with pen 10 gives 2.
    glyphs_.push_back(CGlyph{*codePoint, Utf8Of(*codePoint), glyph.crop.width, glyph.crop.height,
                             glyph.crop.left - glyph.penX, glyph.advance, std::move(*bitmap)});
    return {{GlyphOutcome::Gathered, path_, {}}};
}

std::vector<OutputResult> CSourceFile::Finish()
{
    if (dryRun_)
        return {{GlyphOutcome::Written, path_, {}}};
    std::string text;
    try {
        // glyphs_ is moved in, so the sort and the text are built without copying the bitmaps.
        text = CSourceText(std::move(glyphs_), cellHeight_, ascent_, options_);
    } catch (const std::bad_alloc&) {
        return {{GlyphOutcome::OutOfMemory, path_, std::make_error_code(std::errc::not_enough_memory)}};
    }
    // Empties the moved-from list so that a later export starts from nothing.
    glyphs_.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // WriteResult turns the write's outcome into the single result for NAME.h.
    return {WriteResult(path_, WriteWholeFile(path_, std::span<const std::uint8_t>(bytes, text.size())))};
}

} // namespace engine
