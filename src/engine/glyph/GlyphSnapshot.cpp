/*
 * Keeps a drawn glyph apart from its surface. Take copies every field of the glyph, the pixels of
 * its box and its distance field shifted onto the box. Glyph builds a DrawnGlyph over those
 * copies, so the surface can be drawn on again before the outputs see the glyph.
 */
#include "GlyphSnapshot.h"

#include "GlyphPixels.h"

namespace engine {

std::vector<OutputResult> GlyphSnapshot::Take(const DrawnGlyph& glyph)
{
    taken_ = true;
    character_ = std::string(glyph.character);
    metrics_ = glyph.metrics;
    width_ = glyph.crop.width;
    height_ = glyph.crop.height;
    backColor_ = glyph.backColor;
    // The pen is kept relative to the box, whose left becomes 0: crop.left 40 and penX 36 give -4.
    penX_ = glyph.penX - glyph.crop.left;
    advance_ = glyph.advance;
    blank_ = glyph.blank;
    field_.reset();
    if (glyph.field != nullptr) {
        // The field's box kept as it lies from the glyph's box.
        field_ = *glyph.field;
        // The field's box is moved by the same offset as the crop, so it keeps its place relative
        // to the glyph.
        field_->box.left -= glyph.crop.left;
        field_->box.top -= glyph.crop.top;
    }
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // FillRaster copies the crop as colours into the packed buffer of width x height COLORREFs.
    FillRaster(glyph.pixels, glyph.crop, backColor_, RasterLayout{Sample::Colour},
               std::span(reinterpret_cast<std::uint8_t*>(pixels_.data()), pixels_.size() * sizeof(COLORREF)));
    return {{GlyphOutcome::Gathered, {}, {}}};
}

DrawnGlyph GlyphSnapshot::Glyph() const
{
    // The rows are packed, so the stride equals the width.
    return DrawnGlyph{character_, metrics_, GlyphCrop{0, 0, width_, height_}, PixelView{pixels_.data(), width_, height_, width_},
                      backColor_, penX_, advance_, blank_, field_ ? &*field_ : nullptr};
}

} // namespace engine
