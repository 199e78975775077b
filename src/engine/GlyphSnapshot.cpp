#include "GlyphSnapshot.h"

namespace engine {

std::vector<OutputResult> GlyphSnapshot::Take(const DrawnGlyph& glyph)
{
    taken_ = true;
    character_ = std::string(glyph.character);
    metrics_ = glyph.metrics;
    width_ = glyph.crop.width;
    height_ = glyph.crop.height;
    backColor_ = glyph.backColor;
    penX_ = glyph.penX - glyph.crop.left;
    advance_ = glyph.advance;
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const COLORREF color = glyph.pixels.At(glyph.crop.left + x, glyph.crop.top + y);
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]
                = color == CLR_INVALID ? backColor_ : color;
        }
    }
    return {{GlyphOutcome::Gathered, {}, {}}};
}

DrawnGlyph GlyphSnapshot::Glyph() const
{
    return DrawnGlyph{character_, metrics_, GlyphCrop{0, 0, width_, height_}, PixelView{pixels_.data(), width_, height_, width_},
                      backColor_, penX_, advance_};
}

} // namespace engine
