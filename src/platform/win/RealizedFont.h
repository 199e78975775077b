#pragma once
/// A GDI font made real: the face that fontconfig picks for a font request, opened with
/// FreeType at the request's pixel size and rasterised by GDI's rules (RenderRules.h):
/// the face's gasp table, its own hints in the classic interpreter, its bitmap strikes,
/// GDI's grey levels and its simulated bold and italic, whatever the desktop's settings.
/// Only a request for the desktop's look takes fontconfig's rendering settings instead.
/// FreeType, fontconfig and HarfBuzz stay behind this header.
///
/// Glossary. Em height: the pixel size the face is scaled to. Cell: the box a character
/// occupies when drawn, its advance wide and ascent + descent high, the baseline at the
/// ascent. Coverage: how much of a pixel the glyph covers, 0 to 255.

#include "FontQuality.h"
#include "WinTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What a font is asked for as: the fields of a LOGFONTA that choose the face and size.
struct FontRequest {
    /// Face name, UTF-8; a leading "@" asks for the vertical form of the face.
    std::string faceName;
    /// GDI's convention: negative is the em height in pixels, positive the cell height.
    int height = 0;
    /// 1 to 1000 (400 regular, 700 bold); 0 means regular.
    int weight = 0;
    /// Whether an italic is asked for.
    bool italic = false;
    /// GDI character set; its language picks a face when the name matches none.
    BYTE charset = 1;
    /// LOGFONTA's lfQuality: DEFAULT_QUALITY (the gasp table decides smoothing),
    /// NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, or DESKTOP_QUALITY for the desktop's look.
    BYTE quality = 0;
};

/// The font's cell metrics in pixels, as TEXTMETRICA carries them.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

/// One character rendered into its cell.
struct GlyphImage {
    /// Width of the cell: how far the pen moves on.
    int cellWidth = 0;
    /// Height of the cell.
    int cellHeight = 0;
    /// Position of the coverage's first column and row in the cell (may lie outside it).
    int left = 0;
    int top = 0;
    /// Size of the coverage.
    int width = 0;
    int height = 0;
    /// width × height values, row by row from the top.
    std::vector<std::uint8_t> coverage;
};

/// How kerning moves the pen between two characters drawn one after the other.
struct KerningPair {
    char32_t first;
    char32_t second;
    /// Pixels added to the first character's advance (negative: closer together).
    int amount;
};

/// A realised font: one face at one size with its rendering settings.
class RealizedFont {
public:
    /// Realises `request`; null when fontconfig offers no face, the face is not
    /// scalable, or FreeType cannot open it.
    static std::unique_ptr<RealizedFont> Realize(const FontRequest& request);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    /// The cell metrics.
    const FontMetrics& Metrics() const;

    /// Whether the face was asked for in its vertical form ("@").
    bool IsVertical() const;

    /// The font file that fontconfig chose.
    const std::string& FilePath() const;

    /// The face's table `tag` (its four letters, the first in the highest byte; 0 for the
    /// whole font file), or of it the `size` bytes from `offset` copied into `buffer`: its
    /// length with a null `buffer`, else `size`. Nothing when the face has no such table
    /// or the bytes asked for lie beyond its end.
    std::optional<std::size_t> TableData(std::uint32_t tag, std::size_t offset, void* buffer, std::size_t size) const;

    /// The face's glyph index for `codePoint`; 0 (the missing glyph) when it has none.
    unsigned GlyphIndex(char32_t codePoint) const;

    /// The width of the character's cell, as RenderCharacter gives it; nothing when
    /// FreeType fails on the glyph.
    std::optional<int> CellWidth(char32_t codePoint, bool sideways);

    /// Renders the character `codePoint` into `image`. Sideways: the glyph takes the
    /// face's vertical alternate (OpenType vert/vrt2) and the whole cell is turned 90
    /// degrees counter-clockwise, so the cell becomes the cell height wide and the
    /// advance high. False when FreeType fails on the glyph.
    bool RenderCharacter(char32_t codePoint, bool sideways, GlyphImage& image);

    /// The outline of the character `codePoint` (drawn upright) at the em height with the
    /// simulated bold and italic, in GetGlyphOutlineW's GGO_NATIVE records (Gdi.h), and
    /// its black box in `box` (left, top, right, bottom in pixels, y up) and advance in
    /// `advance`; hinted as RenderCharacter draws unless `unhinted`. Nothing when the
    /// font draws it from a bitmap strike, has no outline for it, or FreeType fails on it.
    std::optional<std::vector<std::uint8_t>> NativeOutline(char32_t codePoint, bool unhinted, RECT& box, int& advance);

    /// The kerning pairs among `codePoints` (drawn upright), ordered by first then second
    /// character: the pairs that the face's GPOS kerning (its kern feature), or else its
    /// kern table, moves by at least half a pixel at the em height, the amount rounded to
    /// whole pixels. Only the glyphs that the face's kerning names are tried in pairs.
    std::vector<KerningPair> KerningPairs(const std::vector<char32_t>& codePoints);

private:
    struct Impl;
    explicit RealizedFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
