#include "GlyphSnapshot.h"

#include <algorithm>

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
    // Locals, row by row: a store of a pixel could otherwise change the sizes, as far as
    // the compiler knows, and every pixel would read them again.
    const int width = width_;
    const COLORREF back = backColor_;
    const GlyphCrop& crop = glyph.crop;
    const PixelView& surface = glyph.pixels;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height_));
    // The columns of the box that lie on the surface; the rest is the background.
    const int onFirst = std::clamp(-crop.left, 0, width);
    const int onEnd = std::clamp(surface.width - crop.left, onFirst, width);
    for (int y = 0; y < height_; ++y) {
        COLORREF* out = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const int sy = crop.top + y;
        if (sy < 0 || sy >= surface.height || surface.pixels == nullptr) {
            std::fill(out, out + width, back);
            continue;
        }
        const COLORREF* source = surface.pixels + sy * surface.stride + crop.left;
        std::fill(out, out + onFirst, back);
        for (int x = onFirst; x < onEnd; ++x)
            out[x] = source[x] == CLR_INVALID ? back : source[x];
        std::fill(out + onEnd, out + width, back);
    }
    return {{GlyphOutcome::Gathered, {}, {}}};
}

DrawnGlyph GlyphSnapshot::Glyph() const
{
    return DrawnGlyph{character_, metrics_, GlyphCrop{0, 0, width_, height_}, PixelView{pixels_.data(), width_, height_, width_},
                      backColor_, penX_, advance_};
}

} // namespace engine
