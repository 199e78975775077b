#pragma once
// Image files read back by the tests as a user's tools would read them: PNG files by
// libpng, or where the system has none by zlib and a chunk reader of the tests' own; BMP
// files by a small reader here that also checks what BMP requires.

#include "TempDir.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// A decoded image, top row first: `channels` samples a pixel, and for an image with a
/// colour table each pixel's index into it.
struct Image {
    int width = 0;
    int height = 0;
    int bits = 0;
    int channels = 0;
    std::vector<std::uint8_t> samples;
    std::vector<int> indices;
    std::vector<std::array<std::uint8_t, 3>> palette; // red, green, blue
    std::string error;                                // what is wrong with the file

    bool operator==(const Image&) const = default;

    const std::uint8_t* At(int x, int y) const
    {
        return samples.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * channels;
    }
};

inline std::uint32_t Le(const std::string& b, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

/// Reads an uncompressed bottom-up BMP of 1, 8 or 24 bits, checking that its sizes add
/// up and that the padding of every row is zero.
inline Image ReadBmp(const std::string& b)
{
    Image image;
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || Le(b, 2, 4) != b.size() || Le(b, 14, 4) != 40 || Le(b, 30, 4) != 0) {
        image.error = "not an uncompressed BMP with a 40-byte header whose size is the file's";
        return image;
    }
    image.width = static_cast<int>(Le(b, 18, 4));
    image.height = static_cast<int>(Le(b, 22, 4));
    image.bits = static_cast<int>(Le(b, 28, 2));
    const std::size_t offBits = Le(b, 10, 4);
    const std::size_t entries = image.bits == 24 ? 0 : Le(b, 46, 4) != 0 ? Le(b, 46, 4) : (1u << image.bits);
    const std::size_t stride = (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.bits) + 31) / 32 * 4;
    if (offBits != 54 + 4 * entries || b.size() != offBits + stride * static_cast<std::size_t>(image.height)) {
        image.error = "the colour table or the rows do not fill the file";
        return image;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = 54 + 4 * i;
        image.palette.push_back({static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]), static_cast<std::uint8_t>(b[at])});
    }
    image.channels = 3;
    for (int y = 0; y < image.height; ++y) {
        const std::size_t row = offBits + static_cast<std::size_t>(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x) {
            std::array<std::uint8_t, 3> rgb;
            if (image.bits == 24) {
                const std::size_t at = row + 3 * static_cast<std::size_t>(x);
                rgb = {static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]), static_cast<std::uint8_t>(b[at])};
            } else {
                const auto byte = static_cast<unsigned char>(b[row + static_cast<std::size_t>(x) * image.bits / 8]);
                const int index = image.bits == 8 ? byte : (byte >> (7 - x % 8)) & 1;
                image.indices.push_back(index);
                rgb = image.palette.at(static_cast<std::size_t>(index));
            }
            image.samples.insert(image.samples.end(), rgb.begin(), rgb.end());
        }
        const std::size_t used = (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.bits) + 7) / 8;
        for (std::size_t i = used; i < stride; ++i) {
            if (b[row + i] != 0)
                image.error = "a padding byte is not zero";
        }
        if (image.bits == 1 && image.width % 8 != 0 && (static_cast<unsigned char>(b[row + used - 1]) & (0xFF >> (image.width % 8))) != 0)
            image.error = "a bit after the last pixel of a row is set";
    }
    return image;
}

/// Reads a PNG file in the colour type it was stored in (1-bit grey comes out as 0 and
/// 255), with libpng where the system has it, else with a reader of the tests' own over
/// zlib (PngReaderZlib.cpp); `error` says what is wrong with a file either cannot take.
Image ReadPng(const std::string& bytes);

inline Image Read(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    return path.ends_with(".png") ? ReadPng(bytes) : ReadBmp(bytes);
}

