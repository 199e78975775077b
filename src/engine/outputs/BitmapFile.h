#pragma once
/// The glyph bitmap file: an uncompressed Windows bitmap holding a crop of the glyph
/// surface. Layout: the 14-byte BITMAPFILEHEADER, the 40-byte BITMAPINFOHEADER, the
/// colour table (none at 24 bits; 256 greys at 8 bits; white then black at 1 bit), then
/// the pixel rows bottom-up, each row padded with zero bytes to a multiple of 4 bytes.
/// At 24 bits a pixel is blue, green, red; at 8 bits the index of its grey; at 1 bit,
/// most significant bit first, 1 (black) where it is ink. Multi-byte fields are
/// little-endian.

#include "GlyphPixels.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

/// Size of the two headers: where the colour table, if any, begins.
constexpr std::size_t kBitmapHeadersSize = 14 + 40;

/// The bytes of one pixel row of a bitmap `width` pixels wide at `bits` bits a pixel,
/// rounded up to a multiple of 4.
std::size_t BitmapRowStride(int width, int bits = 24);

/// BuildBitmapFile: the bytes of the file that holds `crop` at `depth`, each pixel read
/// from `pixels` (CLR_INVALID, a point beyond the surface, is stored as `backColor`).
/// Nothing when the memory for the file cannot be had: also when the crop has no
/// pixels or its file would pass 2 GiB, the most a process of the 32-bit system the
/// format was made for can hold.
std::optional<std::vector<std::uint8_t>> BuildBitmapFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                         const PixelDepth& depth = {});

} // namespace engine
