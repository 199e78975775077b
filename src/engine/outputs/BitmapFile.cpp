/*
 * Assembles an uncompressed Windows bitmap file in memory from a glyph crop. BitmapRowStride and
 * BuildBitmapFile share BitmapLayout, so the stride reported matches the rows written.
 * BuildBitmapFile sizes and zero-fills the file, writes the headers and colour table, then has
 * FillRaster write the rows after them.
 */
#include "BitmapFile.h"

#include <new>

namespace engine {

namespace {

// Writes the low 16 bits little-endian; Put32 writes two such halves, low half first.
void Put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

/// How the pixel rows of a bitmap of `depth` are laid out.
RasterLayout BitmapLayout(const PixelDepth& depth)
{
    // Any depth other than 1 or 8 is written as 24-bit blue, green, red.
    const Sample sample = depth.bits == 1 ? Sample::InkBit : depth.bits == 8 ? Sample::Grey : Sample::Bgr;
    return RasterLayout{sample, true, 4, depth.threshold};
}

/// The entries of the colour table: none at 24 bits.
std::uint32_t ColourTableEntries(int bits)
{
    return bits == 1 ? 2 : bits == 8 ? 256 : 0;
}

} // namespace

std::size_t BitmapRowStride(int width, int bits)
{
    return RasterRowBytes(width, BitmapLayout(PixelDepth{bits, 128}));
}

std::optional<std::vector<std::uint8_t>> BuildBitmapFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor,
                                                         const PixelDepth& depth)
{
    if (crop.width < 1 || crop.height < 1)
        return std::nullopt;
    const RasterLayout layout = BitmapLayout(depth);
    const std::size_t stride = RasterRowBytes(crop.width, layout);
    const std::uint32_t entries = ColourTableEntries(depth.bits);
    // At 8 bits, 54 + 4 × 256 = 1078 bytes come before the pixels; at 1 bit, 62; at 24 bits, 54.
    const std::size_t offBits = kBitmapHeadersSize + 4 * entries;
    const std::uint64_t imageSize = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(crop.height);
    // The check is done in 64 bits and as a subtraction, so nothing overflows, and it keeps
    // fileSize within the 32-bit size field.
    if (imageSize > 0x7FFFFFFFu - offBits)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint32_t>(offBits + imageSize);

    std::vector<std::uint8_t> file;
    // Zero-filling also leaves the reserved, compression and other unset header fields at 0.
    try {
        file.assign(fileSize, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::uint8_t* out = file.data();
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, fileSize);
    Put32(out + 10, static_cast<std::uint32_t>(offBits));
    // BITMAPINFOHEADER: a positive height stores the rows bottom-up; BI_RGB is 0.
    Put32(out + 14, 40);
    Put32(out + 18, static_cast<std::uint32_t>(crop.width));
    Put32(out + 22, static_cast<std::uint32_t>(crop.height));
    Put16(out + 26, 1);
    Put16(out + 28, static_cast<std::uint32_t>(depth.bits));
    Put32(out + 46, entries);
    // The colour table: RGBQUADs, blue, green, red and a zero byte each.
    std::uint8_t* table = out + kBitmapHeadersSize;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // At 1 bit, index 0 is white and index 1 black, so a set ink bit shows black; at 8 bits,
        // entry i is grey level i.
        const std::uint8_t level = depth.bits == 1 ? (i == 0 ? 255 : 0) : static_cast<std::uint8_t>(i);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = level;
    }
    FillRaster(pixels, crop, backColor, layout, std::span<std::uint8_t>(out + offBits, static_cast<std::size_t>(imageSize)));
    return file;
}

} // namespace engine
