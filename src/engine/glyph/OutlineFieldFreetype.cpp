// Distance fields rendered by FreeType's sdf renderer.
#include "DistanceField.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

// This build renders fields with FreeType, so it reports them available; RenderOutlineField may
// still give nothing for a particular outline.
bool DistanceFieldsAvailable()
{
    return true;
}

namespace {

/// A FreeType library for the thread, with the sdf renderer's spread as last set.
struct FieldLibrary {
    FT_Library library = nullptr;
    // The spread last set; while it stays 0, a wanted spread of 0 sets nothing and leaves
    // FreeType's own value in place.
    int spread = 0;

    FieldLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~FieldLibrary()
    {
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
    // The destructor frees library, so a copy would free it a second time.
    FieldLibrary(const FieldLibrary&) = delete;
    FieldLibrary& operator=(const FieldLibrary&) = delete;

    /// The library with the renderer's spread at `wanted`; null when it cannot be had.
    FT_Library With(int wanted)
    {
        if (library == nullptr)
            return nullptr;
        // The property is set only when the spread changes, and spread is stored only after
        // success, so a failed set is tried again on the next call.
        if (spread != wanted) {
            FT_Int value = wanted;
            if (FT_Property_Set(library, "sdf", "spread", &value) != 0)
                return nullptr;
            spread = wanted;
        }
        return library;
    }
};

/// A POINTFX's 16.16 coordinates as FreeType's 26.6.
FT_Vector Vector(const POINTFX& p)
{
    // Shifts the signed integer part up 16 bits, adds the fraction, then divides by 1024 to keep 6
    // fraction bits: value 2, fract 32768 (2.5) gives 163840 / 1024 = 160, which is 2.5 in 26.6.
    const auto pos = [](const FIXED& f) { return static_cast<FT_Pos>((static_cast<std::int32_t>(f.value) * 65536 + f.fract) / 1024); };
    return FT_Vector{pos(p.x), pos(p.y)};
}

/// An outline's points, their tags and where each contour ends.
struct Contours {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
};

/// The GGO_NATIVE records as contours; nothing when they are malformed.
std::optional<Contours> ReadNative(const std::vector<std::uint8_t>& native)
{
    Contours out;
    std::size_t at = 0;
    // Each pass reads one polygon header and the curve records within its cb bytes, appending one
    // contour; any size or type that does not fit rejects the whole outline.
    while (at < native.size()) {
        TTPOLYGONHEADER header;
        if (native.size() - at < sizeof header)
            return std::nullopt;
        std::memcpy(&header, native.data() + at, sizeof header);
        if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header || header.cb > native.size() - at)
            return std::nullopt;
        const std::size_t first = out.points.size();
        const FT_Vector start = Vector(header.pfxStart);
        out.points.push_back(start);
        out.tags.push_back(FT_CURVE_TAG_ON);
        const std::size_t end = at + header.cb;
        for (std::size_t p = at + sizeof header; p < end;) {
            WORD type = 0;
            WORD count = 0;
            if (end - p < 2 * sizeof(WORD))
                return std::nullopt;
            std::memcpy(&type, native.data() + p, sizeof type);
            std::memcpy(&count, native.data() + p + sizeof type, sizeof count);
            p += 2 * sizeof(WORD);
            // Dividing the room left by the point size, rather than multiplying count, checks the
            // fit without overflow; a cubic record must hold whole triples.
            if (count == 0 || (end - p) / sizeof(POINTFX) < count || (type == TT_PRIM_CSPLINE && count % 3 != 0))
                return std::nullopt;
            for (WORD k = 0; k < count; ++k, p += sizeof(POINTFX)) {
                POINTFX point;
                std::memcpy(&point, native.data() + p, sizeof point);
                char tag = FT_CURVE_TAG_ON;
                // A quadratic record's points are conic controls but the last, which is on the
                // curve; a cubic record repeats two cubic controls then an on point; line points
                // are all on.
                if (type == TT_PRIM_QSPLINE && k + 1 < count)
                    tag = FT_CURVE_TAG_CONIC;
                else if (type == TT_PRIM_CSPLINE && k % 3 != 2)
                    tag = FT_CURVE_TAG_CUBIC;
                else if (type != TT_PRIM_LINE && type != TT_PRIM_QSPLINE && type != TT_PRIM_CSPLINE)
                    return std::nullopt;
                out.points.push_back(Vector(point));
                out.tags.push_back(tag);
            }
        }
        // The contour closes by itself: a last point on its start is dropped.
        const FT_Vector& last = out.points.back();
        // A contour holding only its start point is kept as it is.
        if (out.points.size() - first > 1 && out.tags.back() == FT_CURVE_TAG_ON && last.x == start.x && last.y == start.y) {
            out.points.pop_back();
            out.tags.pop_back();
        }
        out.ends.push_back(static_cast<short>(out.points.size() - 1));
        at = end;
    }
    return out;
}

} // namespace

std::optional<OutlineField> RenderOutlineField(const std::vector<std::uint8_t>& native, int spread)
{
    // One library per thread, so no two threads share FreeType state or the spread setting.
    thread_local FieldLibrary fieldLibrary;
    const std::optional<Contours> contours = ReadNative(native);
    // Contour ends were cast to short, so an outline with more points than a short can index is
    // refused.
    if (!contours || contours->points.size() > 0x7FFF)
        return std::nullopt;
    // Input with no polygon records gives an empty field, not a failure.
    if (contours->ends.empty())
        return OutlineField{};
    FT_Library library = fieldLibrary.With(spread);
    FT_Glyph glyph = nullptr;
    if (library == nullptr || FT_New_Glyph(library, FT_GLYPH_FORMAT_OUTLINE, &glyph) != 0)
        return std::nullopt;
    const std::unique_ptr<FT_GlyphRec, void (*)(FT_Glyph)> owned(glyph, [](FT_Glyph g) { FT_Done_Glyph(g); });
    FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    if (FT_Outline_New(library, static_cast<FT_UInt>(contours->points.size()), static_cast<FT_Int>(contours->ends.size()), &outline) != 0)
        return std::nullopt;
    std::copy(contours->points.begin(), contours->points.end(), outline.points);
    std::copy(contours->tags.begin(), contours->tags.end(), outline.tags);
    std::copy(contours->ends.begin(), contours->ends.end(), outline.contours);
    FT_Glyph rendered = glyph;
    // With destroy 0 the outline glyph survives and rendered is a second glyph, so each has its
    // own owner.
    if (FT_Glyph_To_Bitmap(&rendered, FT_RENDER_MODE_SDF, nullptr, 0) != 0)
        return std::nullopt;
    const std::unique_ptr<FT_GlyphRec, void (*)(FT_Glyph)> bitmapOwned(rendered, [](FT_Glyph g) { FT_Done_Glyph(g); });
    const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(rendered);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return std::nullopt;
    OutlineField field{bitmapGlyph->left, bitmapGlyph->top, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
    field.values.resize(static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height));
    // Bitmap rows lie pitch bytes apart, which can exceed width, so each row is copied separately
    // into the packed values.
    for (int y = 0; y < field.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy_n(row, field.width, field.values.begin() + static_cast<std::ptrdiff_t>(y) * field.width);
    }
    return field;
}

} // namespace engine
