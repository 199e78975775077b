/*
 * Builds a glyph's PNG file: it picks the raster sample and PNG colour from the depth and the ink
 * colour, fills unpadded top-down rows from the crop, and passes them to EncodePng.
 */
#include "PngFile.h"

#include <new>

namespace engine {

std::optional<std::vector<std::uint8_t>> BuildPngFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                      const PixelDepth& depth, InkColour ink)
{
    if (crop.width < 1 || crop.height < 1)
        return std::nullopt;
    const bool white = ink == InkColour::White;
    // A 1-bit PNG pixel of 1 is white, so InkBit makes the ink white and PaperBit makes it black.
    // Depth 8 puts the ink in alpha, and 24 keeps or inverts the colours.
    const Sample sample = depth.bits == 1 ? (white ? Sample::InkBit : Sample::PaperBit)
                          : depth.bits == 8 ? (white ? Sample::WhiteInk : Sample::BlackInk)
                                            : (white ? Sample::InverseRgb : Sample::Rgb);
    const PngColour colour = depth.bits == 1 ? PngColour::Grey1 : depth.bits == 8 ? PngColour::GreyAlpha8 : PngColour::Rgb8;
    const RasterLayout layout{sample, false, 1, depth.threshold};
    const std::size_t stride = RasterRowBytes(crop.width, layout);
    std::vector<std::uint8_t> rows;
    try {
        rows.resize(stride * static_cast<std::size_t>(crop.height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    FillRaster(pixels, crop, backColor, layout, rows);
    return EncodePng(PngImage{crop.width, crop.height, colour, rows.data(), stride});
}

} // namespace engine
