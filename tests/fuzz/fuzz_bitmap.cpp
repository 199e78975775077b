// The bitmap builder: the file's sizes agree with its header, its rows are padded with
// zeros, and every pixel is the surface's (or the background beyond it).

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
    // A surface of up to 16 × 16 pixels from the input, and a crop that may reach beyond it.
    const int width = 1 + data[0] % 16;
    const int height = 1 + data[1] % 16;
    const engine::GlyphCrop crop{data[2] % 20 - 2, data[3] % 20 - 2, data[4] % 24, data[5] % 24};
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width * height), 0x00FFFFFF);
    for (std::size_t i = 6; i + 2 < size && (i - 6) / 3 < pixels.size(); i += 3)
        pixels[(i - 6) / 3] = RGB(data[i], data[i + 1], data[i + 2]);
    const engine::PixelView view{pixels.data(), width, height, width};
    const COLORREF back = RGB(0x12, 0x34, 0x56);
    const auto file = engine::BuildBitmapFile(view, crop, back);
    if (!file)
        return (crop.width < 1 || crop.height < 1) ? 0 : (std::abort(), 0);
    const std::size_t stride = engine::BitmapRowStride(crop.width);
    if (file->size() != engine::kBitmapHeadersSize + stride * static_cast<std::size_t>(crop.height) || Read32(*file, 2) != file->size()
        || Read32(*file, 10) != engine::kBitmapHeadersSize || static_cast<int>(Read32(*file, 18)) != crop.width
        || static_cast<int>(Read32(*file, 22)) != crop.height)
        std::abort();
    for (int r = 0; r < crop.height; ++r) {
        const std::uint8_t* row = file->data() + engine::kBitmapHeadersSize + static_cast<std::size_t>(crop.height - 1 - r) * stride;
        for (int k = 0; k < crop.width; ++k) {
            COLORREF expected = view.At(crop.left + k, crop.top + r);
            if (expected == CLR_INVALID)
                expected = back;
            if (row[3 * k] != GetBValue(expected) || row[3 * k + 1] != GetGValue(expected) || row[3 * k + 2] != GetRValue(expected))
                std::abort();
        }
        for (std::size_t pad = 3 * static_cast<std::size_t>(crop.width); pad < stride; ++pad) {
            if (row[pad] != 0)
                std::abort();
        }
    }
    return 0;
}
