#pragma once
/// A glyph's pixels as the outputs store them: the crop read off the surface (a point
/// beyond it as the background), each pixel turned into a sample, the rows top-down or
/// bottom-up, each row padded with zero bytes.
///
/// Glossary. Grey: a pixel's lightness, 0 (black) to 255 (white), from its colour. Ink:
/// 255 - grey, how much of the pixel the glyph covers. A 1-bit pixel is ink where its
/// grey is below the threshold. Bits are packed most significant bit first.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

/// A read-only view of a surface's pixels, each 0x00BBGGRR, rows from the top `stride`
/// pixels apart.
struct PixelView {
    const COLORREF* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    /// The pixel at (x, y), or CLR_INVALID outside the surface, as GetPixel answers.
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return CLR_INVALID;
        return pixels[y * stride + x];
    }
};

/// A crop in surface pixels.
struct GlyphCrop {
    int left;
    int top;
    int width;
    int height;
};

/// How many bits a pixel an output stores, and where its 1-bit pixels turn to ink.
struct PixelDepth {
    /// 1, 8 or 24.
    int bits = 24;
    /// A pixel whose grey is below it is ink (0 to 255).
    int threshold = 128;
};

/// What each pixel of a crop becomes.
enum class Sample {
    Bgr,       ///< 3 bytes: blue, green, red
    Rgb,       ///< 3 bytes: red, green, blue
    InverseRgb, ///< 3 bytes: 255 less red, green, blue
    Grey,      ///< 1 byte: the grey
    Ink,       ///< 1 byte: the ink
    BlackInk,  ///< 2 bytes: 0 (black), then the ink (as alpha)
    WhiteInk,  ///< 2 bytes: 255 (white), then the ink (as alpha)
    InkBit,    ///< 1 bit: 1 where the pixel is ink
    PaperBit,  ///< 1 bit: 0 where the pixel is ink
    Colour,    ///< 4 bytes: the colour as a surface holds it, a COLORREF
};

/// How a crop's pixels are laid out in bytes.
struct RasterLayout {
    Sample sample;
    /// The first row in the bytes is the crop's bottom row.
    bool bottomUp = false;
    /// Each row is padded with zero bytes to a multiple of this many bytes.
    std::size_t rowAlign = 1;
    /// For the 1-bit samples: a pixel whose grey is below it is ink.
    int threshold = 128;
};

/// The grey of a colour 0x00BBGGRR: its luma (ITU-R BT.601 weights), rounded.
std::uint8_t Grey(COLORREF color);

/// The bytes of one row of `width` pixels in `layout`, padding included.
std::size_t RasterRowBytes(int width, const RasterLayout& layout);

/// FillRaster: writes the pixels of `crop`, read from `pixels` (CLR_INVALID, a point
/// beyond the surface, as `backColor`), into `out`, which holds RasterRowBytes × the
/// crop's height bytes; every byte is written, padding as zero.
void FillRaster(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor, const RasterLayout& layout,
                std::span<std::uint8_t> out);

/// A glyph's pixels kept after the surface has moved on, by an output that gathers
/// glyphs: its greys (a byte a pixel), or its colours (3 bytes: red, green, blue), rows
/// top-down. A grey g stands for the colour of red, green and blue g, whose grey is g.
struct KeptPixels {
    int width = 0;
    int height = 0;
    bool colour = false;
    std::vector<std::uint8_t> samples;

    /// The pixel at (x, y), inside the kept crop, as 0x00BBGGRR.
    COLORREF At(int x, int y) const;
};

/// KeepPixels: the pixels of `crop`, read from `pixels` (CLR_INVALID as `backColor`), as
/// greys or, with `colour`, as colours. Nothing when the memory cannot be had.
std::optional<KeptPixels> KeepPixels(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor, bool colour);

/// PutPixels: copies `kept` into the 32-bit pixels at `page` (0x00BBGGRR, rows `stride`
/// pixels apart), its top-left corner at (x, y); the caller makes sure it fits.
void PutPixels(const KeptPixels& kept, COLORREF* page, std::ptrdiff_t stride, int x, int y);

} // namespace engine
