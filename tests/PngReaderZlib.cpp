// PNG files read by zlib and the chunks parsed here, for systems without libpng: the
// grey, grey-and-alpha and RGB images of 8 bits and 1-bit grey, not interlaced. Every
// chunk's check sum is checked, and the rows must fill the image data exactly.

#include "ImageFiles.h"

#include <cstdlib>
#include <zlib.h>

namespace {

// Big-endian 32-bit value at `at`, as PNG stores chunk lengths, check sums and IHDR sizes; callers
// first make sure four bytes are there.
std::uint32_t Be(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

/// The whole zlib stream `packed` inflated, or false when it is not one.
bool Inflate(const std::string& packed, std::string& raw)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    char block[65536];
    // Inflates in 64 KiB blocks, appending each block's output until inflate stops returning Z_OK.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        raw.append(block, sizeof block - stream.avail_out);
        // Input ran out before the stream ended, so inflate cannot progress; the result is then
        // false because the status is not Z_STREAM_END.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    // Success needs the stream's end with no bytes left over after it.
    return status == Z_STREAM_END && stream.avail_in == 0;
}

// PNG's Paeth predictor picks the neighbour nearest a+b-c, ties going to left, then above: a=10,
// b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace

Image ReadPng(const std::string& b)
{
    Image image;
    if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        image.error = "no PNG signature";
        return image;
    }
    std::string header, packed;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        // Compared this way so no sum overflows: the length must fit in what remains after the 12
        // bytes of length, type and check sum.
        if (at + 12 > b.size() || Be(b, at) > b.size() - at - 12) {
            image.error = "a chunk runs past the end of the file";
            return image;
        }
        const std::size_t size = Be(b, at);
        const std::string type = b.substr(at + 4, 4);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(b.data() + at + 4);
        // The check sum covers the type and data, not the length.
        if (crc32(0L, typeAndData, static_cast<uInt>(size + 4)) != Be(b, at + 8 + size)) {
            image.error = "the check sum of " + type + " is wrong";
            return image;
        }
        const std::string data = b.substr(at + 8, size);
        if (type == "IHDR")
            header = data;
        else if (type == "IDAT")
            packed += data;
        ended = type == "IEND";
        at += size + 12;
        // This error is kept, but decoding goes on.
        if (ended && at != b.size())
            image.error = "bytes after IEND";
    }
    if (header.size() != 13) {
        image.error = "no IHDR of 13 bytes";
        return image;
    }
    // IHDR holds width, height, then depth, colour type and three method bytes that must be zero,
    // the last meaning not interlaced.
    const int depth = header[8];
    const int type = header[9];
    image.channels = type == 0 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 0;
    if (image.channels == 0 || !(depth == 8 || (depth == 1 && type == 0)) || header[10] != 0 || header[11] != 0 || header[12] != 0) {
        image.error = "a colour type, bit depth or method this reader does not take";
        return image;
    }
    image.width = static_cast<int>(Be(header, 0));
    image.height = static_cast<int>(Be(header, 4));
    image.bits = depth * image.channels;
    std::string raw;
    if (!Inflate(packed, raw)) {
        image.error = "the image data is not one zlib stream";
        return image;
    }
    const auto width = static_cast<std::size_t>(image.width);
    // Width 10 needs 2 bytes at 1 bit, 30 bytes as 8-bit RGB; pixelBytes is how far back the left
    // neighbour lies, one byte for 1-bit rows.
    const std::size_t rowBytes = depth == 1 ? (width + 7) / 8 : width * static_cast<std::size_t>(image.channels);
    const std::size_t pixelBytes = depth == 1 ? 1 : static_cast<std::size_t>(image.channels);
    // Each row starts with a filter byte: 8-bit RGB, width 10, height 2 needs 62 bytes.
    if (raw.size() != (rowBytes + 1) * static_cast<std::size_t>(image.height)) {
        image.error = "the rows do not fill the image data";
        return image;
    }
    // The row above the first counts as zeros.
    std::string above(rowBytes, '\0');
    for (int y = 0; y < image.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * (rowBytes + 1);
        const int filter = static_cast<unsigned char>(raw[start]);
        if (filter > 4) {
            image.error = "an unknown filter";
            return image;
        }
        std::string row = raw.substr(start + 1, rowBytes);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= pixelBytes ? static_cast<unsigned char>(row[i - pixelBytes]) : 0;
            const int up = static_cast<unsigned char>(above[i]);
            const int upLeft = i >= pixelBytes ? static_cast<unsigned char>(above[i - pixelBytes]) : 0;
            const int predicted = filter == 0 ? 0 : filter == 1 ? left : filter == 2 ? up : filter == 3 ? (left + up) / 2 : Paeth(left, up, upLeft);
            // Decoded in place, so later bytes predict from decoded ones; the sum wraps modulo
            // 256.
            row[i] = static_cast<char>(static_cast<unsigned char>(row[i]) + predicted);
        }
        for (std::size_t x = 0; x < width; ++x) {
            if (depth == 1) {
                // The most significant bit is the leftmost pixel.
                image.samples.push_back(((static_cast<unsigned char>(row[x / 8]) >> (7 - x % 8)) & 1) != 0 ? 255 : 0);
            } else {
                for (int c = 0; c < image.channels; ++c)
                    image.samples.push_back(static_cast<std::uint8_t>(row[x * pixelBytes + static_cast<std::size_t>(c)]));
            }
        }
        // Keeps the decoded row as the next row's upper neighbours.
        above = row;
    }
    return image;
}
