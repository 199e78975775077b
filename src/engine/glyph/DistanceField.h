#pragma once
/// Distance fields: a glyph's outline, read from the font with GetGlyphOutlineW, made
/// into a signed distance field by FreeType's own sdf renderer, and laid over the box of
/// the glyph as drawn, so that the field keeps the drawn glyph's place and advance. A
/// build without FreeType (the Windows one) renders no fields: DistanceFieldsAvailable
/// tells, and the program refuses to be asked for them there.

#include "Gdi.h"
#include "GlyphOutput.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

/// The fewest and most pixels a field reaches either side of the outline.
constexpr int kSmallestSpread = 2;
constexpr int kLargestSpread = 32;

/// A field as FreeType renders it: `width` × `height` bytes, rows top-down, its top-left
/// pixel `left` pixels right of the pen and `top` pixels above the baseline.
struct OutlineField {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
};

/// Whether this build renders distance fields (it has FreeType).
bool DistanceFieldsAvailable();

/// RenderOutlineField: the signed distance field, `spread` pixels either side, of the
/// outline in `native` (GetGlyphOutlineW's GGO_NATIVE records), rendered unhinted by
/// FreeType's sdf renderer: 128 on the outline, brighter inside. An outline without
/// contours gives an empty field. Nothing when FreeType fails or the records are malformed,
/// and always nothing in a build without fields.
std::optional<OutlineField> RenderOutlineField(const std::vector<std::uint8_t>& native, int spread);

/// DrawDistanceField: the field of `character` (either kind, WideCharacter.h) in the font
/// selected into `dc`, `spread` pixels either side of its outline (unhinted), over `box`
/// grown by `spread` on every side, the pen at (penX, baselineY) on the surface; 0 where
/// the rendered field does not reach. Nothing when the font has no outline for it (GDI_ERROR:
/// a bitmap strike) or the field cannot be rendered.
std::optional<GlyphField> DrawDistanceField(HDC dc, std::string_view character, int spread, const GlyphCrop& box, int penX,
                                            int baselineY);

} // namespace engine
