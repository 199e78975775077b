// The bitmap builder at 24, 8 and 1 bits: the file's sizes agree with its header and its
// colour table, its rows are padded with zeros (at 1 bit, the bits after the last pixel
// too), and at 24 bits every pixel is the surface's (or the background beyond it).

#include "BitmapFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    // A surface of up to 16 × 16 pixels from the input, and a crop that may reach beyond
    // it; the depth and the threshold from the first byte's high bits.
    const int width = 1 + data[0] % 16;
    const int height = 1 + data[1] % 16;
    const int bits = (data[0] / 16) % 3 == 0 ? 24 : (data[0] / 16) % 3 == 1 ? 8 : 1;
    const int threshold = data[0] & 0xF0;
    const engine::GlyphCrop crop{data[2] % 20 - 2, data[3] % 20 - 2, data[4] % 24, data[5] % 24};
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width * height), 0x00FFFFFF);
    for (std::size_t i = 6; i + 2 < size && (i - 6) / 3 < pixels.size(); i += 3)
        pixels[(i - 6) / 3] = RGB(data[i], data[i + 1], data[i + 2]);
    const engine::PixelView view{pixels.data(), width, height, width};
    const COLORREF back = RGB(0x12, 0x34, 0x56);
    const auto file = engine::BuildBitmapFile(view, crop, back, engine::PixelDepth{bits, threshold});
    if (!file)
        return (crop.width < 1 || crop.height < 1) ? 0 : (std::abort(), 0);
    const std::size_t stride = engine::BitmapRowStride(crop.width, bits);
    const std::size_t entries = bits == 24 ? 0 : bits == 8 ? 256 : 2;
    const std::size_t offBits = engine::kBitmapHeadersSize + 4 * entries;
    if (stride % 4 != 0 || stride < (static_cast<std::size_t>(crop.width) * static_cast<std::size_t>(bits) + 7) / 8
        || stride >= (static_cast<std::size_t>(crop.width) * static_cast<std::size_t>(bits) + 7) / 8 + 4
        || file->size() != offBits + stride * static_cast<std::size_t>(crop.height) || Read32(*file, 2) != file->size()
        || Read32(*file, 10) != offBits || static_cast<int>(Read32(*file, 18)) != crop.width
        || static_cast<int>(Read32(*file, 22)) != crop.height || ((*file)[28] | ((*file)[29] << 8)) != bits
        || Read32(*file, 46) != entries)
        std::abort();
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = file->data() + engine::kBitmapHeadersSize + 4 * i;
        const std::uint8_t level = bits == 8 ? static_cast<std::uint8_t>(i) : i == 0 ? 255 : 0;
        if (entry[0] != level || entry[1] != level || entry[2] != level || entry[3] != 0)
            std::abort();
    }
    const std::size_t usedBits = static_cast<std::size_t>(crop.width) * static_cast<std::size_t>(bits);
    for (int r = 0; r < crop.height; ++r) {
        const std::uint8_t* row = file->data() + offBits + static_cast<std::size_t>(crop.height - 1 - r) * stride;
        for (std::size_t bit = usedBits; bit < 8 * stride; ++bit) {
            if (row[bit / 8] & (0x80u >> (bit % 8)))
                std::abort();
        }
        for (int k = 0; bits == 24 && k < crop.width; ++k) {
            COLORREF expected = view.At(crop.left + k, crop.top + r);
            if (expected == CLR_INVALID)
                expected = back;
            if (row[3 * k] != GetBValue(expected) || row[3 * k + 1] != GetGValue(expected) || row[3 * k + 2] != GetRValue(expected))
                std::abort();
        }
    }
    return 0;
}
