#include "RealizedFont.h"

#include "CodePage.h"
#include "FontCatalog.h"
#include "FontSubstitution.h"
#include "RenderRules.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace {

/// Asks fontconfig for the face of `family` at `pixelSize`; the answer carries the
/// desktop's rendering settings for that face and size. Null when there is none. Which
/// file draws the face is ResolveFaceFile's answer, not this one's.
FcPattern* MatchFace(const std::string& family, const FontRequest& request, double pixelSize)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight == 0 ? 400 : request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    if (const char* lang = LanguageOfCharset(request.charset))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPattern* match = nullptr;
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        match = FcFontMatch(nullptr, pattern, &result);
    }
    FcPatternDestroy(pattern);
    return match;
}

/// The Windows line metrics of a face in font units: ascent and descent (OS/2
/// usWinAscent and usWinDescent, else hhea), and the line gap beyond them.
struct LineUnits {
    long ascent;
    long descent;
    long externalGap;
};

LineUnits LineUnitsOf(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    LineUnits units{face->ascender, -face->descender, 0};
    if (hhea != nullptr) {
        units.ascent = hhea->Ascender;
        units.descent = -hhea->Descender;
    }
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        units.ascent = os2->usWinAscent;
        units.descent = os2->usWinDescent;
    }
    if (hhea != nullptr) {
        // GDI's external leading: what hhea's line spacing gives beyond the Windows cell.
        const long hheaLine = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
        units.externalGap = std::max(0L, hheaLine - (units.ascent + units.descent));
    }
    return units;
}

/// The coverage of a rendered FreeType bitmap, 0 to 255, row by row from the top. With
/// GDI's 17 grey levels every value is cut to its level and given that level's grey.
bool CopyCoverage(FT_Library library, const FT_Bitmap& bitmap, int greyLevels, GlyphImage& image)
{
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.coverage.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
    if (image.coverage.empty())
        return true;
    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    const FT_Bitmap* source = &bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (FT_Bitmap_Convert(library, &bitmap, &gray, 1) != 0) {
            FT_Bitmap_Done(library, &gray);
            return false;
        }
        source = &gray;
    }
    const int levels = source->pixel_mode == FT_PIXEL_MODE_MONO ? 2 : std::max(2, static_cast<int>(source->num_grays));
    std::uint8_t value[256];
    for (int v = 0; v < 256; ++v) {
        const int coverage = v >= levels ? 255 : v * 255 / (levels - 1);
        value[v] = static_cast<std::uint8_t>(greyLevels == kGdiGreyLevels ? GdiGrey(GdiLevel(coverage)) : coverage);
    }
    // A negative pitch means the rows are stored bottom row first.
    const long pitch = source->pitch;
    const unsigned char* top = source->buffer + (pitch < 0 ? -pitch * static_cast<long>(source->rows - 1) : 0);
    // FreeType's usual 256 levels cut to GDI's 17 is worked out rather than looked up,
    // so that whole rows are done at once.
    const bool gdiOf256 = source->pixel_mode == FT_PIXEL_MODE_GRAY && levels == 256 && greyLevels == kGdiGreyLevels;
    // Read once: a store through `out` could otherwise change them, as far as the compiler knows.
    const int width = image.width;
    const int height = image.height;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = top + pitch * y;
        std::uint8_t* out = image.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        if (gdiOf256) {
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(GdiGrey(GdiLevel(row[x])));
        } else if (source->pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < width; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = value[row[x]];
        }
    }
    FT_Bitmap_Done(library, &gray);
    return true;
}

/// The first and last rows of `image` that hold ink, counted from the cell's top; nothing
/// for a glyph without ink.
std::optional<std::pair<int, int>> InkRows(const GlyphImage& image)
{
    std::optional<std::pair<int, int>> rows;
    for (int j = 0; j < image.height; ++j) {
        const auto* row = image.coverage.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(image.width);
        if (std::any_of(row, row + image.width, [](std::uint8_t c) { return c != 0; })) {
            if (!rows)
                rows.emplace(image.top + j, image.top + j);
            rows->second = image.top + j;
        }
    }
    return rows;
}

/// Whether some of the glyph's ink lies in the rows of its cell.
bool HasInkInCell(const GlyphImage& image)
{
    for (int j = std::max(0, -image.top); j < image.height && image.top + j < image.cellHeight; ++j) {
        const auto* row = image.coverage.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(image.width);
        if (std::any_of(row, row + image.width, [](std::uint8_t c) { return c != 0; }))
            return true;
    }
    return false;
}

/// Moves a glyph whose ink lies wholly above or below its cell's rows by the fewest whole
/// pixels that put its nearest ink row on the cell's edge.
void MoveInkIntoCell(GlyphImage& image)
{
    const auto rows = InkRows(image);
    if (!rows)
        return;
    if (rows->second < 0)
        image.top -= rows->second;
    else if (rows->first >= image.cellHeight)
        image.top -= rows->first - (image.cellHeight - 1);
}

/// Turns a rendered cell 90 degrees counter-clockwise: the cell's top edge becomes its
/// left edge, so a point (u, v) of a cell `advance` wide goes to (v, advance - 1 - u).
void TurnCounterClockwise(GlyphImage& image)
{
    GlyphImage turned;
    turned.cellWidth = image.cellHeight;
    turned.cellHeight = image.cellWidth;
    turned.left = image.top;
    turned.top = image.cellWidth - image.left - image.width;
    turned.width = image.height;
    turned.height = image.width;
    turned.coverage.resize(image.coverage.size());
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            turned.coverage[static_cast<std::size_t>(image.width - 1 - i) * static_cast<std::size_t>(turned.width) + static_cast<std::size_t>(j)] =
                image.coverage[static_cast<std::size_t>(j) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(i)];
        }
    }
    image = std::move(turned);
}

// ---- Rendering settings: what RenderRules needs to know of the face and the request ----

bool BoolOf(FcPattern* match, const char* object, bool fallback)
{
    FcBool value;
    return FcPatternGetBool(match, object, 0, &value) == FcResultMatch ? value != FcFalse : fallback;
}

/// The desktop's rendering settings in fontconfig's answer for a face and size.
DesktopChoice DesktopChoiceOf(FcPattern* match)
{
    DesktopChoice choice;
    choice.antialias = BoolOf(match, FC_ANTIALIAS, true);
    choice.hinting = BoolOf(match, FC_HINTING, true);
    int hintStyle = FC_HINT_FULL;
    FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
    choice.hintStyle = hintStyle == FC_HINT_NONE ? HintStyle::None
        : hintStyle == FC_HINT_SLIGHT            ? HintStyle::Slight
        : hintStyle == FC_HINT_MEDIUM            ? HintStyle::Medium
                                                 : HintStyle::Full;
    choice.autohint = BoolOf(match, FC_AUTOHINT, false);
    choice.embeddedBitmap = BoolOf(match, FC_EMBEDDED_BITMAP, true);
    choice.embolden = BoolOf(match, FC_EMBOLDEN, false);
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr) {
        choice.matrix = FT_Matrix{static_cast<FT_Fixed>(std::lround(m->xx * 65536.0)), static_cast<FT_Fixed>(std::lround(m->xy * 65536.0)),
                                  static_cast<FT_Fixed>(std::lround(m->yx * 65536.0)), static_cast<FT_Fixed>(std::lround(m->yy * 65536.0))};
    }
    return choice;
}

/// How LOGFONTA's lfQuality asks for smoothing; the desktop's look is asked for apart.
Smoothing SmoothingOf(BYTE quality)
{
    switch (quality) {
    case NONANTIALIASED_QUALITY: return Smoothing::Off;
    case ANTIALIASED_QUALITY: return Smoothing::On;
    default: return Smoothing::Auto;
    }
}

/// Shapes `text` anew in `buffer` with `font`, in `direction` and `language`, with
/// `features`; the count of glyphs it gives.
unsigned Shape(hb_font_t* font, hb_buffer_t* buffer, std::span<const hb_codepoint_t> text, hb_direction_t direction, hb_language_t language,
               std::span<const hb_feature_t> features)
{
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_set_language(buffer, language);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
    return hb_buffer_get_length(buffer);
}

/// Adds to `glyphs` every glyph that a pair of the face's kern table names. False when
/// a subtable's pairs cannot be listed (a format other than 0), so that any glyph may be
/// kerned. The table is OpenType's (version 0) or Apple's (version 1.0).
bool AddKernTableGlyphs(hb_face_t* face, hb_set_t* glyphs)
{
    hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
    unsigned length = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(blob, &length));
    // Big-endian fields; those beyond the table's end read as 0.
    const auto u16 = [&](std::size_t at) -> std::uint32_t { return at + 2 <= length ? (data[at] << 8u) | data[at + 1] : 0u; };
    const auto u32 = [&](std::size_t at) -> std::uint32_t { return (u16(at) << 16u) | u16(at + 2); };
    bool listed = true;
    if (length >= 4) {
        const bool apple = u16(0) == 1;
        const std::uint32_t tables = apple ? u32(4) : u16(2);
        const std::size_t header = apple ? 8 : 6;
        std::size_t at = apple ? 8 : 4;
        for (std::uint32_t t = 0; t < tables && at + header <= length; ++t) {
            const std::uint32_t coverage = u16(at + 4);
            const std::uint32_t format = apple ? coverage & 0xFF : coverage >> 8;
            std::size_t size = apple ? u32(at) : u16(at + 2);
            if (format == 0) {
                // Format 0: a count and three search fields, then (left, right, value) pairs.
                // The count decides the size: an OpenType subtable's 16-bit length overflows
                // in large tables.
                const std::uint32_t pairs = u16(at + header);
                for (std::uint32_t i = 0; i < pairs; ++i) {
                    const std::size_t pair = at + header + 8 + 6 * static_cast<std::size_t>(i);
                    if (pair + 6 > length)
                        break;
                    hb_set_add(glyphs, u16(pair));
                    hb_set_add(glyphs, u16(pair + 2));
                }
                size = header + 8 + 6 * static_cast<std::size_t>(pairs);
            } else {
                listed = false;
            }
            if (size == 0)
                break;
            at += size;
        }
    }
    hb_blob_destroy(blob);
    return listed;
}

/// Adds to `glyphs` every glyph that the face's kerning may move: those of the lookups of
/// its GPOS kern feature, or, when it has none, those of its kern table, which is what
/// shaping applies then. False when any glyph may be kerned.
bool AddKernedGlyphs(hb_face_t* face, hb_set_t* glyphs)
{
    static const hb_tag_t kern[] = {HB_TAG('k', 'e', 'r', 'n'), HB_TAG_NONE};
    hb_set_t* lookups = hb_set_create();
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GPOS, nullptr, nullptr, kern, lookups);
    bool listed = true;
    if (hb_set_is_empty(lookups)) {
        listed = AddKernTableGlyphs(face, glyphs);
    } else {
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
            hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GPOS, lookup, glyphs, glyphs, glyphs, glyphs);
    }
    hb_set_destroy(lookups);
    return listed;
}

/// A character and the glyph that draws it upright.
struct NominalGlyph {
    char32_t codePoint;
    hb_codepoint_t glyph;
};

/// How far, in font units, the pen moves from where `first` is drawn to where `second`
/// is, the two shaped together left to right with kerning on or off and without the
/// substitutions that plain drawing does not make. Nothing when shaping gives other
/// glyphs than the two.
std::optional<hb_position_t> PenDistance(hb_font_t* font, hb_buffer_t* buffer, hb_language_t language, const NominalGlyph& first,
                                         const NominalGlyph& second, bool kerning)
{
    const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), kerning ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'c', 'm', 'p'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'o', 'c', 'l'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    const hb_codepoint_t text[2] = {first.codePoint, second.codePoint};
    const unsigned count = Shape(font, buffer, text, HB_DIRECTION_LTR, language, features);
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, nullptr);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
    if (count != 2 || info[0].codepoint != first.glyph || info[1].codepoint != second.glyph)
        return std::nullopt;
    return position[0].x_advance + position[1].x_offset - position[0].x_offset;
}

} // namespace

struct RealizedFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* layout = nullptr;
    /// The face in font units, for measuring its kerning; made on first use.
    hb_font_t* units = nullptr;
    hb_language_t language = HB_LANGUAGE_INVALID;
    RenderSettings settings;
    bool vertical = false;
    int emHeight = 0;
    FontMetrics metrics;
    std::string file;

    ~Impl()
    {
        if (layout != nullptr)
            hb_font_destroy(layout);
        if (units != nullptr)
            hb_font_destroy(units);
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    /// Opens `file`.
    bool Open(const FaceFile& faceFile)
    {
        file = faceFile.path;
        return FT_New_Face(library, file.c_str(), faceFile.index, &face) == 0 && FT_IS_SCALABLE(face);
    }

    /// The em height for a GDI height: a negative height is the em height itself, a
    /// positive one the cell height that the face's ascent and descent fill.
    int EmHeightFor(int height) const
    {
        if (height < 0)
            return -height;
        const LineUnits units = LineUnitsOf(face);
        const long cell = std::max(1L, units.ascent + units.descent);
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * face->units_per_EM / static_cast<double>(cell))));
    }

    /// Font units at the em height, rounded to whole pixels.
    int Scale(long units) const
    {
        return static_cast<int>(std::lround(static_cast<double>(units) * emHeight / face->units_per_EM));
    }

    /// The cell metrics at the em height, as GDI reports them for TrueType faces.
    /// tmMaxCharWidth is the largest ink width the face can have, its bounding box's
    /// width (head xMax - xMin); simulated bold adds its pixel to it and to tmAveCharWidth.
    void Measure()
    {
        const LineUnits units = LineUnitsOf(face);
        metrics.ascent = Scale(units.ascent);
        metrics.descent = Scale(units.descent);
        metrics.height = metrics.ascent + metrics.descent;
        metrics.internalLeading = metrics.height - emHeight;
        metrics.externalLeading = Scale(units.externalGap);
        const int gain = settings.metricsGain;
        metrics.maxCharWidth = Scale(face->bbox.xMax - face->bbox.xMin) + gain;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
            metrics.aveCharWidth = Scale(os2->xAvgCharWidth) + gain;
        } else {
            FT_Fixed advance = 0;
            const FT_UInt x = FT_Get_Char_Index(face, 'x');
            metrics.aveCharWidth = (x != 0 && FT_Get_Advance(face, x, FT_LOAD_NO_SCALE, &advance) == 0) ? Scale(advance) + gain : metrics.maxCharWidth;
        }
    }

    /// The glyph that draws `codePoint`: its vertical form when sideways.
    FT_UInt GlyphFor(char32_t codePoint, bool sideways) const
    {
        if (sideways) {
            if (const std::optional<FT_UInt> alternate = VerticalGlyph(codePoint))
                return *alternate;
        }
        return FT_Get_Char_Index(face, codePoint);
    }

    /// Loads `glyph` into the face's slot with `loadFlags`, then makes the simulated bold
    /// and italic that the settings ask for: GDI emboldens the hinted outline before it
    /// shears it, the desktop shears before FreeType emboldens.
    bool LoadGlyph(FT_UInt glyph, FT_Int32 loadFlags)
    {
        if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        if (settings.embolden == Emboldening::Gdi) {
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline_Embolden(&slot->outline, settings.emboldenStrength);
            } else if (slot->format == FT_GLYPH_FORMAT_BITMAP && FT_GlyphSlot_Own_Bitmap(slot) == 0) {
                // A strike's bitmap grows by one pixel to the right.
                FT_Bitmap_Embolden(library, &slot->bitmap, 64, 0);
            }
        }
        if (settings.slant && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Transform(&slot->outline, &*settings.slant);
        if (settings.embolden == Emboldening::FreeType)
            FT_GlyphSlot_Embolden(slot);
        return true;
    }

    /// The loaded glyph's advance in whole pixels; GDI's simulated bold adds one.
    int Advance() const
    {
        return static_cast<int>((face->glyph->advance.x + 32) >> 6) + (settings.embolden == Emboldening::Gdi ? 1 : 0);
    }

    /// Loads and renders `glyph` with `loadFlags` into `image`, placed in its cell.
    bool RenderGlyph(FT_UInt glyph, FT_Int32 loadFlags, GlyphImage& image)
    {
        if (!LoadGlyph(glyph, loadFlags))
            return false;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, settings.renderMode) != 0)
            return false;
        if (!CopyCoverage(library, slot->bitmap, settings.greyLevels, image))
            return false;
        image.cellWidth = Advance();
        image.cellHeight = metrics.height;
        image.left = slot->bitmap_left;
        image.top = metrics.ascent - slot->bitmap_top;
        return true;
    }

    /// Prepares the shaping that finds vertical alternates.
    void PrepareVerticalForms()
    {
        hb_face_t* tables = hb_ft_face_create_referenced(face);
        layout = hb_font_create(tables);
        hb_face_destroy(tables); // the font holds its own reference
    }

    /// The kerning pairs among `codePoints`; see RealizedFont::KerningPairs.
    std::vector<KerningPair> KerningPairs(const std::vector<char32_t>& codePoints)
    {
        if (units == nullptr) {
            hb_face_t* tables = hb_ft_face_create_referenced(face);
            units = hb_font_create(tables); // scaled to the em square: font units
            hb_face_destroy(tables);
        }
        hb_set_t* kerned = hb_set_create();
        const bool listed = AddKernedGlyphs(hb_font_get_face(units), kerned);
        std::vector<NominalGlyph> glyphs;
        for (const char32_t codePoint : codePoints) {
            hb_codepoint_t glyph = 0;
            if (hb_font_get_nominal_glyph(units, codePoint, &glyph) && (!listed || hb_set_has(kerned, glyph)))
                glyphs.push_back(NominalGlyph{codePoint, glyph});
        }
        hb_set_destroy(kerned);
        std::sort(glyphs.begin(), glyphs.end(), [](const NominalGlyph& a, const NominalGlyph& b) { return a.codePoint < b.codePoint; });
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end(), [](const NominalGlyph& a, const NominalGlyph& b) { return a.codePoint == b.codePoint; }),
                     glyphs.end());
        std::vector<KerningPair> pairs;
        hb_buffer_t* buffer = hb_buffer_create();
        for (const NominalGlyph& first : glyphs) {
            for (const NominalGlyph& second : glyphs) {
                const std::optional<hb_position_t> kerned = PenDistance(units, buffer, language, first, second, true);
                const std::optional<hb_position_t> plain = kerned ? PenDistance(units, buffer, language, first, second, false) : std::nullopt;
                if (!plain)
                    continue;
                if (const int amount = Scale(*kerned - *plain); amount != 0)
                    pairs.push_back(KerningPair{first.codePoint, second.codePoint, amount});
            }
        }
        hb_buffer_destroy(buffer);
        return pairs;
    }

    /// The glyph that vertical text shows for `codePoint`: shaped top to bottom with the
    /// vert and vrt2 features and without the other substitutions that plain drawing
    /// does not make. Nothing when the shaping gives other than one glyph.
    std::optional<FT_UInt> VerticalGlyph(char32_t codePoint) const
    {
        static const hb_feature_t features[] = {
            {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'c', 'm', 'p'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('l', 'o', 'c', 'l'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('r', 'c', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        };
        hb_buffer_t* buffer = hb_buffer_create();
        const hb_codepoint_t character[1] = {codePoint};
        const unsigned count = Shape(layout, buffer, character, HB_DIRECTION_TTB, language, features);
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, nullptr);
        std::optional<FT_UInt> glyph;
        if (count == 1)
            glyph = info[0].codepoint;
        hb_buffer_destroy(buffer);
        return glyph;
    }
};

RealizedFont::RealizedFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RealizedFont::~RealizedFont() = default;

std::unique_ptr<RealizedFont> RealizedFont::Realize(const FontRequest& request)
{
    if (request.height == 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->vertical = IsVerticalFaceName(request.faceName);
    const std::string_view name = HorizontalFaceName(request.faceName);
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;

    const std::optional<FaceFile> file = ResolveFaceFile(name, request.weight, request.italic, request.charset, std::abs(static_cast<double>(request.height)));
    if (!file || !impl->Open(*file))
        return nullptr;
    impl->emHeight = impl->EmHeightFor(request.height);

    RenderRequest render;
    render.smoothing = SmoothingOf(request.quality);
    render.weight = request.weight == 0 ? 400 : request.weight;
    render.italic = request.italic;
    if (request.quality == DESKTOP_QUALITY) {
        // The desktop's settings for this face at its em height.
        FcPattern* atEm = MatchFace(SubstituteFaceName(name), request, impl->emHeight);
        if (atEm == nullptr)
            return nullptr;
        render.desktop = DesktopChoiceOf(atEm);
        FcPatternDestroy(atEm);
    }
    impl->settings = SettingsFor(TraitsOf(impl->face, impl->emHeight), impl->emHeight, render);
    // The interpreter is chosen before the size is set, so that the face's instructions
    // for the size run in it.
    if (!PinRasteriser(impl->library, impl->settings) || FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(impl->emHeight)) != 0)
        return nullptr;
    impl->Measure();
    const char* language = LanguageOfCharset(request.charset);
    impl->language = hb_language_from_string(language != nullptr ? language : "und", -1);
    if (impl->vertical)
        impl->PrepareVerticalForms();
    return std::unique_ptr<RealizedFont>(new RealizedFont(std::move(impl)));
}

const FontMetrics& RealizedFont::Metrics() const { return impl_->metrics; }

bool RealizedFont::IsVertical() const { return impl_->vertical; }

const std::string& RealizedFont::FilePath() const { return impl_->file; }

std::optional<std::size_t> RealizedFont::TableData(std::uint32_t tag, std::size_t offset, void* buffer, std::size_t size) const
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(impl_->face, tag, 0, nullptr, &length) != 0)
        return std::nullopt;
    if (buffer == nullptr)
        return length;
    if (offset > length || size > length - offset)
        return std::nullopt;
    FT_ULong wanted = size;
    if (size > 0 && FT_Load_Sfnt_Table(impl_->face, tag, static_cast<FT_Long>(offset), static_cast<FT_Byte*>(buffer), &wanted) != 0)
        return std::nullopt;
    return size;
}

unsigned RealizedFont::GlyphIndex(char32_t codePoint) const
{
    return FT_Get_Char_Index(impl_->face, codePoint);
}

std::optional<int> RealizedFont::CellWidth(char32_t codePoint, bool sideways)
{
    if (sideways)
        return impl_->metrics.height;
    if (!impl_->LoadGlyph(impl_->GlyphFor(codePoint, false), impl_->settings.loadFlags))
        return std::nullopt;
    return impl_->Advance();
}

std::vector<KerningPair> RealizedFont::KerningPairs(const std::vector<char32_t>& codePoints)
{
    return impl_->KerningPairs(codePoints);
}

bool RealizedFont::RenderCharacter(char32_t codePoint, bool sideways, GlyphImage& image)
{
    const FT_UInt glyph = impl_->GlyphFor(codePoint, sideways);
    if (!impl_->RenderGlyph(glyph, impl_->settings.loadFlags, image))
        return false;
    if (impl_->settings.mendLostInk && !HasInkInCell(image)) {
        // The face's hints can leave a thin stroke no ink in its cell (a bar on the
        // ascent line lifted above the cell, or hinted to no area at all). Such a glyph is
        // drawn again unhinted with the same smoothing, in the same cell, and if its ink
        // still lies wholly above or below the cell it is moved to the nearest edge.
        const int cellWidth = image.cellWidth;
        if ((impl_->settings.loadFlags & FT_LOAD_NO_HINTING) == 0 && !impl_->RenderGlyph(glyph, impl_->settings.loadFlags | FT_LOAD_NO_HINTING, image))
            return false;
        image.cellWidth = cellWidth;
        MoveInkIntoCell(image);
    }
    if (sideways)
        TurnCounterClockwise(image);
    return true;
}

namespace {

/// Appends `value` as its bytes.
template <class T>
void Put(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

/// A point of a FreeType outline (26.6 pixels) as a POINTFX (16.16).
POINTFX PointFx(const FT_Vector& v)
{
    const auto fixed = [](FT_Pos p) {
        const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(p * 1024));
        return FIXED{static_cast<WORD>(whole & 0xFFFF), static_cast<short>(static_cast<std::int16_t>(whole >> 16))};
    };
    return POINTFX{fixed(v.x), fixed(v.y)};
}

/// The middle of two points, on the curve between two quadratic control points.
FT_Vector Middle(const FT_Vector& a, const FT_Vector& b)
{
    return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

/// One contour of `outline`, points `first` to `last`, as a TTPOLYGONHEADER and its
/// curves: a record for each line or curve, the closing line left implied.
void PutContour(const FT_Outline& outline, int first, int last, std::vector<std::uint8_t>& out)
{
    const int count = last - first + 1;
    const auto point = [&](int k) { return outline.points[first + ((k % count) + count) % count]; };
    const auto tag = [&](int k) { return FT_CURVE_TAG(outline.tags[first + ((k % count) + count) % count]); };
    // The contour starts on its first point on the curve, or between its first two
    // quadratic control points when it has none.
    int start = 0;
    while (start < count && tag(start) != FT_CURVE_TAG_ON)
        ++start;
    const bool allOff = start == count;
    const FT_Vector startPoint = allOff ? Middle(point(0), point(1)) : point(start);
    if (allOff)
        start = 0;
    const std::size_t header = out.size();
    Put(out, TTPOLYGONHEADER{0, TT_POLYGON_TYPE, PointFx(startPoint)});
    const auto putCurve = [&](WORD type, const std::vector<FT_Vector>& points) {
        Put(out, type);
        Put(out, static_cast<WORD>(points.size()));
        for (const FT_Vector& p : points)
            Put(out, PointFx(p));
    };
    std::vector<FT_Vector> pending;
    bool cubic = false;
    // Each point after the start, round to the start again (with none on the curve, the
    // first control point comes last).
    const int end = allOff ? count + 1 : start + count;
    for (int k = allOff ? 1 : start + 1; k <= end; ++k) {
        const bool closing = k == end;
        const FT_Vector p = closing ? startPoint : point(k);
        const char t = closing ? FT_CURVE_TAG_ON : tag(k);
        if (t == FT_CURVE_TAG_ON) {
            pending.push_back(p);
            if (pending.size() == 1 && !closing)
                putCurve(TT_PRIM_LINE, pending);
            else if (pending.size() > 1)
                putCurve(cubic ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE, pending);
            pending.clear();
        } else {
            cubic = t == FT_CURVE_TAG_CUBIC;
            pending.push_back(p);
        }
    }
    const auto cb = static_cast<DWORD>(out.size() - header);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&cb), sizeof cb, out.begin() + static_cast<std::ptrdiff_t>(header));
}

} // namespace

std::optional<std::vector<std::uint8_t>> RealizedFont::NativeOutline(char32_t codePoint, bool unhinted, RECT& box, int& advance)
{
    // A glyph that the font draws from a bitmap strike has no outline to give.
    const FT_UInt glyph = impl_->GlyphFor(codePoint, false);
    if (!impl_->LoadGlyph(glyph, impl_->settings.loadFlags) || impl_->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return std::nullopt;
    FT_Int32 flags = impl_->settings.loadFlags | FT_LOAD_NO_BITMAP;
    if (unhinted)
        flags |= FT_LOAD_NO_HINTING;
    if (!impl_->LoadGlyph(glyph, flags) || impl_->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return std::nullopt;
    const FT_Outline& outline = impl_->face->glyph->outline;
    FT_BBox bounds{0, 0, 0, 0};
    FT_Outline_Get_CBox(&outline, &bounds);
    box = RECT{static_cast<LONG>(bounds.xMin >> 6), static_cast<LONG>((bounds.yMax + 63) >> 6),
               static_cast<LONG>((bounds.xMax + 63) >> 6), static_cast<LONG>(bounds.yMin >> 6)};
    advance = impl_->Advance();
    std::vector<std::uint8_t> out;
    for (int c = 0, first = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last > first)
            PutContour(outline, first, last, out);
        first = last + 1;
    }
    return out;
}
