#pragma once
/// PNG files, through libpng or, where the system has none, zlib (PngEncoder*.cpp): any
/// image whose rows the caller holds (a glyph, a page of glyphs), and the glyph PNG file
/// made from a crop of the glyph surface. Rows are stored top-down, without padding; bits
/// are packed most significant bit first.

#include "GlyphPixels.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

/// What a PNG image's pixels are.
enum class PngColour {
    Grey1,      ///< 1-bit grey: 0 black, 1 white
    Grey8,      ///< 8-bit grey
    GreyAlpha8, ///< 8-bit grey, then 8-bit alpha (0 transparent)
    Rgb8,       ///< 8-bit red, green, blue, opaque
};

/// An image to encode: `height` rows of `width` pixels in `colour`, the top row at
/// `rows`, each row `stride` bytes after the one above it.
struct PngImage {
    int width;
    int height;
    PngColour colour;
    const std::uint8_t* rows;
    std::size_t stride;
};

/// EncodePng: the bytes of a PNG file holding `image`. Nothing when the encoder refuses
/// the image (no pixels, or too large) or the memory for the file cannot be had.
std::optional<std::vector<std::uint8_t>> EncodePng(const PngImage& image);

/// The colour a PNG file gives the ink.
enum class InkColour {
    Black, ///< as drawn: black ink, on white where the file is opaque
    White, ///< the colours turned over: white ink, on black where the file is opaque
};

/// BuildPngFile: the bytes of the PNG file that holds `crop` at `depth`, each pixel read
/// from `pixels` (CLR_INVALID, a point beyond the surface, as `backColor`). 24 bits:
/// opaque RGB; 8 bits: black, with the ink as alpha over transparent; 1 bit: grey,
/// black where the pixel is ink, else white. With `ink` White, 24 bits holds each colour
/// turned over (255 less each of red, green and blue), 8 bits is white with the ink as
/// alpha, and 1 bit is white where the pixel is ink, else black. Nothing as for EncodePng.
std::optional<std::vector<std::uint8_t>> BuildPngFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                      const PixelDepth& depth, InkColour ink = InkColour::Black);

} // namespace engine
