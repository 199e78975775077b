/*
 * Turns a crop of the glyph surface into the bytes an output stores. RasterRowBytes sizes each row
 * from the sample's bits and the layout's alignment. FillRaster then writes every row: columns and
 * rows off the surface become the background, and each pixel is converted by one writer for its
 * sample, chosen once per call. KeepPixels runs FillRaster with Grey or Rgb samples and no
 * padding, so that a gathering output keeps a glyph after the surface moves on. KeptPixels::At
 * reads those bytes back as colours, and PutPixels copies them onto a 32-bit page.
 */
#include "GlyphPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace engine {

namespace {

// The bits one pixel of `sample` takes; the return after the switch answers 8 for a value outside
// the enum.
int SampleBits(Sample sample)
{
    switch (sample) {
    case Sample::Colour:
        return 32;
    case Sample::Bgr:
    case Sample::Rgb:
    case Sample::InverseRgb:
        return 24;
    case Sample::BlackInk:
    case Sample::WhiteInk:
        return 16;
    case Sample::Grey:
    case Sample::Ink:
        return 8;
    case Sample::InkBit:
    case Sample::PaperBit:
        return 1;
    }
    return 8;
}

} // namespace

// Integer luma with rounding: the weights sum to 1000, and adding 500 rounds half up. Pure red
// 0x0000FF gives (299 × 255 + 500) / 1000 = 76, and white gives 255.
std::uint8_t Grey(COLORREF color)
{
    return static_cast<std::uint8_t>((299u * GetRValue(color) + 587u * GetGValue(color) + 114u * GetBValue(color) + 500u) / 1000u);
}

// Rounds the sample bits up to whole bytes, then up to a multiple of rowAlign, which must not be
// 0. For example, 10 InkBit pixels take (10 + 7) / 8 = 2 bytes, or 4 with rowAlign 4, and 5 Rgb
// pixels take 15 bytes, or 16 with rowAlign 4.
std::size_t RasterRowBytes(int width, const RasterLayout& layout)
{
    const std::size_t bytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(SampleBits(layout.sample)) + 7) / 8;
    return (bytes + layout.rowAlign - 1) / layout.rowAlign * layout.rowAlign;
}

void FillRaster(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor, const RasterLayout& layout,
                std::span<std::uint8_t> out)
{
    const std::size_t stride = RasterRowBytes(crop.width, layout);
    // Bits are set into a cleared row; whole bytes are written, and only the padding after them cleared.
    const std::size_t written = SampleBits(layout.sample) < 8 ? 0 : RasterRowBytes(crop.width, RasterLayout{layout.sample});
    // One loop over the pixels for each sample, so that no pixel asks which it is.
    // The columns of the crop that lie on the surface; those before and after them, and
    // every row off the surface, are the background.
    const int onFirst = std::clamp(-crop.left, 0, crop.width);
    // Take a crop at left -3, 10 wide, on a surface 5 wide: onFirst is 3 and onEnd is 8, so
    // columns 0 to 2 and 8 to 9 are background and 3 to 7 come from the surface. The clamps keep
    // onFirst ≤ onEnd ≤ width even when the crop misses the surface.
    const int onEnd = std::clamp(pixels.width - crop.left, onFirst, crop.width);
    const auto fill = [&](auto put, auto putRun) {
        for (int r = 0; r < crop.height; ++r) {
            std::uint8_t* row = out.data() + static_cast<std::size_t>(layout.bottomUp ? crop.height - 1 - r : r) * stride;
            std::fill(row + written, row + stride, std::uint8_t{0});
            const int y = crop.top + r;
            const bool onSurface = y >= 0 && y < pixels.height;
            const int first = onSurface ? onFirst : crop.width;
            const int end = onSurface ? onEnd : crop.width;
            for (int k = 0; k < first; ++k)
                put(row, k, backColor);
            if (first < end)
                putRun(row, first, end, pixels.pixels + y * pixels.stride + crop.left);
            for (int k = end; k < crop.width; ++k)
                put(row, k, backColor);
        }
    };
    // The pixels of a row that lie on the surface, one at a time.
    const auto each = [&fill](auto put) {
        fill(put, [put](std::uint8_t* row, int first, int end, const COLORREF* source) {
            for (int k = first; k < end; ++k)
                put(row, k, source[k]);
        });
    };
    // Three-byte samples: `word` gives a pixel's sample as the first three bytes of a
    // little-endian word, which is stored four bytes at a time, the fourth overwritten by
    // the next pixel's and the last pixel stored byte by byte.
    const auto threeBytes = [&fill, &each](auto word) {
        const auto put = [word](std::uint8_t* row, int k, COLORREF color) {
            const std::uint32_t w = word(color);
            row[3 * k] = static_cast<std::uint8_t>(w);
            row[3 * k + 1] = static_cast<std::uint8_t>(w >> 8);
            row[3 * k + 2] = static_cast<std::uint8_t>(w >> 16);
        };
        if constexpr (std::endian::native == std::endian::little) {
            fill(put, [put, word](std::uint8_t* row, int first, int end, const COLORREF* source) {
                // The loop stops before end - 1, so each four-byte store lands only on bytes of
                // this row. first < end holds here, so end - 1 is a real pixel.
                for (int k = first; k < end - 1; ++k) {
                    const std::uint32_t w = word(source[k]);
                    std::memcpy(row + 3 * k, &w, 4);
                }
                put(row, end - 1, source[end - 1]);
            });
        } else {
            each(put);
        }
    };
    const int threshold = layout.threshold;
    switch (layout.sample) {
    case Sample::Bgr:
        // 0x00BBGGRR turned round and moved down a byte: 0x00RRGGBB.
        threeBytes([](COLORREF c) -> std::uint32_t { return __builtin_bswap32(c) >> 8; });
        break;
    case Sample::Rgb:
        threeBytes([](COLORREF c) -> std::uint32_t { return GetRValue(c) | GetGValue(c) << 8 | GetBValue(c) << 16; });
        break;
    case Sample::InverseRgb:
        threeBytes([](COLORREF c) -> std::uint32_t { return ~(GetRValue(c) | GetGValue(c) << 8 | GetBValue(c) << 16) & 0xFFFFFFu; });
        break;
    case Sample::Colour:
        fill([](std::uint8_t* row, int k, COLORREF color) { std::memcpy(row + 4 * k, &color, 4); },
             [backColor](std::uint8_t* row, int first, int end, const COLORREF* source) {
                 for (int k = first; k < end; ++k) {
                     // A surface pixel holding CLR_INVALID is stored as the background, just as
                     // pixels off the surface are.
                     const COLORREF color = source[k] == CLR_INVALID ? backColor : source[k];
                     std::memcpy(row + 4 * k, &color, 4);
                 }
             });
        break;
    case Sample::Grey:
        each([](std::uint8_t* row, int k, COLORREF color) { row[k] = Grey(color); });
        break;
    case Sample::Ink:
        each([](std::uint8_t* row, int k, COLORREF color) { row[k] = static_cast<std::uint8_t>(255 - Grey(color)); });
        break;
    case Sample::BlackInk:
        each([](std::uint8_t* row, int k, COLORREF color) { row[2 * k + 1] = static_cast<std::uint8_t>(255 - Grey(color)); });
        break;
    case Sample::WhiteInk:
        each([](std::uint8_t* row, int k, COLORREF color) {
            row[2 * k] = 255;
            row[2 * k + 1] = static_cast<std::uint8_t>(255 - Grey(color));
        });
        break;
    case Sample::InkBit:
    case Sample::PaperBit: {
        // InkBit sets a bit where the grey is below the threshold, and PaperBit sets one where it
        // is not. The whole row was cleared first, so every other bit stays 0. Pixel 10 sets bit
        // 0x80 >> 2 = 0x20 of byte 1.
        const bool inkIsOne = layout.sample == Sample::InkBit;
        each([threshold, inkIsOne](std::uint8_t* row, int k, COLORREF color) {
            if ((Grey(color) < threshold) == inkIsOne)
                row[k / 8] |= static_cast<std::uint8_t>(0x80u >> (k % 8));
        });
        break;
    }
    }
}

COLORREF KeptPixels::At(int x, int y) const
{
    // Rows are `width` samples with no padding, as KeepPixels lays them out: a grey sits at index
    // i, and a colour's three bytes start at 3 × i.
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    if (!colour)
        return RGB(samples[i], samples[i], samples[i]);
    return RGB(samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]);
}

std::optional<KeptPixels> KeepPixels(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor, bool colour)
{
    KeptPixels kept{crop.width, crop.height, colour, {}};
    // Rgb with rowAlign 1 stores red, green and blue in the order At reads them back, with no
    // padding between rows.
    const RasterLayout layout{colour ? Sample::Rgb : Sample::Grey};
    try {
        // resize zero-fills the bytes before FillRaster, and a failed allocation answers nothing
        // instead of throwing.
        kept.samples.resize(RasterRowBytes(crop.width, layout) * static_cast<std::size_t>(crop.height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    FillRaster(pixels, crop, backColor, layout, kept.samples);
    return kept;
}

void PutPixels(const KeptPixels& kept, COLORREF* page, std::ptrdiff_t stride, int x, int y)
{
    for (int r = 0; r < kept.height; ++r) {
        // Each pixel goes through KeptPixels::At, so grey samples land on the page as equal red,
        // green and blue.
        COLORREF* row = page + (y + r) * stride + x;
        for (int k = 0; k < kept.width; ++k)
            row[k] = kept.At(k, r);
    }
}

} // namespace engine
