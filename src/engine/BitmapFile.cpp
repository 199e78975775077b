/*
 * Turns a rectangle of glyph surface pixels into the bytes of a complete 24-bit bitmap file held
 * in memory. BuildBitmapFile sizes the file from BitmapRowStride and zero-fills it. It writes the
 * header fields through the little-endian helpers Put16 and Put32, then copies each pixel into its
 * bottom-up place.
 */
#include "BitmapFile.h"

#include <new>

namespace engine {

namespace {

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

} // namespace

std::size_t BitmapRowStride(int width)
{
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 gives 15 + 3 =
    // 18, cleared to 16 bytes, the last one padding.
    return (3 * static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

std::optional<std::vector<std::uint8_t>> BuildBitmapFile(const PixelView& pixels, const GlyphCrop& crop, COLORREF backColor)
{
    if (crop.width < 1 || crop.height < 1)
        return std::nullopt;
    const std::size_t stride = BitmapRowStride(crop.width);
    const std::uint64_t imageSize = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(crop.height);
    // The product is taken in 64 bits so it cannot wrap, and the bound keeps the size within the
    // signed 32-bit fields, so the cast below loses nothing.
    if (imageSize > 0x7FFFFFFFu - kBitmapHeadersSize)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint32_t>(kBitmapHeadersSize + imageSize);

    std::vector<std::uint8_t> file;
    try {
        // The zero fill supplies every header field not written below, compression among them, and
        // the row padding.
        file.assign(fileSize, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::uint8_t* out = file.data();
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, fileSize);
    Put32(out + 10, static_cast<std::uint32_t>(kBitmapHeadersSize));
    // BITMAPINFOHEADER: a positive height stores the rows bottom-up; BI_RGB is 0.
    Put32(out + 14, 40);
    Put32(out + 18, static_cast<std::uint32_t>(crop.width));
    Put32(out + 22, static_cast<std::uint32_t>(crop.height));
    Put16(out + 26, 1);
    Put16(out + 28, 24);

    std::uint8_t* image = out + kBitmapHeadersSize;
    for (int r = 0; r < crop.height; ++r) {
        // Source row r goes to file row height - 1 - r: with height 3, the top row (r = 0) lands
        // last.
        std::uint8_t* row = image + static_cast<std::size_t>(crop.height - 1 - r) * stride;
        for (int k = 0; k < crop.width; ++k) {
            COLORREF color = pixels.At(crop.left + k, crop.top + r);
            if (color == CLR_INVALID)
                color = backColor;
            row[3 * k] = GetBValue(color);
            row[3 * k + 1] = GetGValue(color);
            row[3 * k + 2] = GetRValue(color);
        }
    }
    return file;
}

} // namespace engine
