#pragma once
/// The glyph bitmap file: an uncompressed Windows bitmap of 24 bits per pixel holding a
/// crop of the glyph surface. Layout: the 14-byte BITMAPFILEHEADER, the 40-byte
/// BITMAPINFOHEADER, no colour table, then the pixel rows bottom-up, each pixel as blue,
/// green, red, each row padded with zero bytes to a multiple of 4 bytes. Multi-byte
/// fields are little-endian.

#include "InkScan.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

/// Size of the two headers: where the pixel rows begin.
constexpr std::size_t kBitmapHeadersSize = 14 + 40;

/// The bytes of one pixel row of a bitmap `width` pixels wide: 3 × width rounded up
/// to a multiple of 4.
std::size_t BitmapRowStride(int width);

/// BuildBitmapFile: the bytes of the file that holds `crop`, each pixel read from
/// `pixels` (CLR_INVALID, a point beyond the surface, is stored as `backColor`).
/// Nothing when the memory for the file cannot be had: also when the crop has no
/// pixels or its file would pass 2 GiB, the most a process of the 32-bit system the
/// format was made for can hold.
std::optional<std::vector<std::uint8_t>> BuildBitmapFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor);

} // namespace engine
