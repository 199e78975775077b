// PNG written chunk by chunk, its pixels compressed by zlib, on systems without libpng
// (the Windows build). The file holds the chunks libpng writes for the same image (IHDR,
// the image data, here in one IDAT, and IEND): the same colour type and bit depth, no
// interlacing, and rows filtered as libpng filters them by default (none below 8 bits;
// otherwise the filter whose bytes have the least sum of magnitudes). Images libpng
// refuses by default (sides beyond 1,000,000 pixels) are refused here too, so that both
// builds write files of the same images.

#include "PngFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <new>
#include <zlib.h>

namespace engine {

namespace {

/// libpng's default limit on either side of an image.
constexpr int kMaxSide = 1000000;
/// The most a chunk may hold.
constexpr std::size_t kMaxChunk = 0x7FFFFFFF;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

/// Appends the chunk `type` holding `data`, with its length and check sum.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + size));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

int Paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc)
        return left;
    return pb <= pc ? up : upLeft;
}

/// Appends `row` filtered: with no filter below 8 bits, else with the filter whose
/// output, each byte taken as a signed magnitude, sums least. `above` is the row above,
/// or nothing for the first.
void PutFilteredRow(std::vector<std::uint8_t>& out, const std::uint8_t* row, const std::uint8_t* above, std::size_t size,
                    std::size_t pixelBytes, bool filtered, std::array<std::vector<std::uint8_t>, 5>& trial)
{
    if (!filtered) {
        out.push_back(0);
        out.insert(out.end(), row, row + size);
        return;
    }
    std::size_t best = 0;
    std::uint64_t bestSum = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t type = 0; type < 5; ++type) {
        std::vector<std::uint8_t>& t = trial[type];
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int up = above != nullptr ? above[i] : 0;
            const int upLeft = above != nullptr && i >= pixelBytes ? above[i - pixelBytes] : 0;
            const int predicted = type == 0 ? 0 : type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : Paeth(left, up, upLeft);
            t[i] = static_cast<std::uint8_t>(row[i] - predicted);
            sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(t[i]))));
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = type;
        }
    }
    out.push_back(static_cast<std::uint8_t>(best));
    out.insert(out.end(), trial[best].begin(), trial[best].begin() + static_cast<std::ptrdiff_t>(size));
}

/// `raw` compressed by zlib at its default level, or nothing.
std::optional<std::vector<std::uint8_t>> Deflate(const std::vector<std::uint8_t>& raw, bool filtered)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> packed;
    bool done = false;
    try {
        packed.resize(deflateBound(&stream, static_cast<uLong>(raw.size())));
        stream.next_in = const_cast<Bytef*>(raw.data());
        stream.avail_in = static_cast<uInt>(raw.size());
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
        packed.resize(stream.total_out);
    } catch (const std::bad_alloc&) {
        done = false;
    }
    deflateEnd(&stream);
    if (!done)
        return std::nullopt;
    return packed;
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const PngImage& image)
{
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide)
        return std::nullopt;
    const bool grey1 = image.colour == PngColour::Grey1;
    const std::size_t pixelBytes = image.colour == PngColour::Rgb8 ? 3 : image.colour == PngColour::GreyAlpha8 ? 2 : 1;
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t rowBytes = grey1 ? (width + 7) / 8 : width * pixelBytes;
    const std::size_t rawSize = (rowBytes + 1) * static_cast<std::size_t>(image.height);
    // zlib counts in 32 bits on every system.
    if (rawSize > kMaxChunk / 2)
        return std::nullopt;
    std::vector<std::uint8_t> raw;
    std::array<std::vector<std::uint8_t>, 5> trial;
    try {
        raw.reserve(rawSize);
        if (!grey1)
            trial.fill(std::vector<std::uint8_t>(rowBytes));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.rows + static_cast<std::size_t>(y) * image.stride;
        PutFilteredRow(raw, row, y > 0 ? row - image.stride : nullptr, rowBytes, pixelBytes, !grey1, trial);
    }
    const std::optional<std::vector<std::uint8_t>> packed = Deflate(raw, !grey1);
    if (!packed || packed->size() > kMaxChunk)
        return std::nullopt;

    std::vector<std::uint8_t> file;
    try {
        file.reserve(8 + 25 + 12 + packed->size() + 12);
        const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        file.insert(file.end(), std::begin(signature), std::end(signature));
        std::vector<std::uint8_t> header;
        PutBigEndian(header, static_cast<std::uint32_t>(image.width));
        PutBigEndian(header, static_cast<std::uint32_t>(image.height));
        const std::uint8_t colourType = image.colour == PngColour::Rgb8 ? 2 : image.colour == PngColour::GreyAlpha8 ? 4 : 0;
        header.insert(header.end(), {static_cast<std::uint8_t>(grey1 ? 1 : 8), colourType, 0, 0, 0});
        PutChunk(file, "IHDR", header.data(), header.size());
        PutChunk(file, "IDAT", packed->data(), packed->size());
        PutChunk(file, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return file;
}

} // namespace engine
