/*
 * Builds a signed distance field for one drawn glyph. DrawDistanceField reads the glyph's native
 * outline and has RenderOutlineField turn it into a field. It then copies the field into a box
 * around the drawn crop, so the field lines up with the bitmap.
 */
#include "DistanceField.h"

namespace engine {

std::optional<GlyphField> DrawDistanceField(HDC dc, std::string_view character, int spread, const GlyphCrop& box, int penX,
                                            int baselineY)
{
    const std::optional<char32_t> codePoint = CodePointOf(character);
    if (!codePoint)
        return std::nullopt;
    // Each FIXED is {fraction, whole}, so {0, 1} is 1.0 and the matrix leaves the outline
    // unscaled.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    const UINT format = GGO_NATIVE | GGO_UNHINTED;
    // With no buffer, the call returns the size of the outline data; a size of 0 (no contours)
    // skips the second call.
    const DWORD length = GetGlyphOutlineW(dc, *codePoint, format, &metrics, 0, nullptr, &identity);
    if (length == GDI_ERROR)
        return std::nullopt;
    std::vector<std::uint8_t> native(length);
    if (length > 0 && GetGlyphOutlineW(dc, *codePoint, format, &metrics, length, native.data(), &identity) == GDI_ERROR)
        return std::nullopt;
    const std::optional<OutlineField> rendered = RenderOutlineField(native, spread);
    if (!rendered)
        return std::nullopt;
    // A box at (5, 7), 10 × 20, with spread 4 becomes (1, 3), 18 × 28.
    GlyphField field{spread, GlyphCrop{box.left - spread, box.top - spread, box.width + 2 * spread, box.height + 2 * spread}, {}};
    field.values.assign(static_cast<std::size_t>(field.box.width) * static_cast<std::size_t>(field.box.height), 0);
    // The rendered field's top-left pixel on the surface.
    const int fieldX = penX + rendered->left;
    // The field's top counts up from the baseline, so it is subtracted on a surface whose y grows
    // downward.
    const int fieldY = baselineY - rendered->top;
    for (int y = 0; y < field.box.height; ++y) {
        const int ry = field.box.top + y - fieldY;
        if (ry < 0 || ry >= rendered->height)
            continue;
        for (int x = 0; x < field.box.width; ++x) {
            const int rx = field.box.left + x - fieldX;
            if (rx >= 0 && rx < rendered->width)
                field.values[static_cast<std::size_t>(y) * field.box.width + x] = rendered->values[static_cast<std::size_t>(ry) * rendered->width + rx];
        }
    }
    return field;
}

} // namespace engine
