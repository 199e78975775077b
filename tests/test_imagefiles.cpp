// The glyph's image files as the engine makes them, read back by the tests' readers
// (ImageFiles.h): BMP files' layout, and PNG files, each colour type of which keeps its
// bit depth, its size and every sample.

#include "BitmapFile.h"
#include "Canvas.h"
#include "ImageFiles.h"
#include "PngFile.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(BitmapFile, SizesFollowTheRowStride)
{
    struct Case {
        int width, height;
        std::size_t stride, fileSize;
    } const cases[] = {{10, 16, 32, 566}, {1, 12, 4, 102}, {4, 1, 12, 66}, {320, 2, 960, 1974}, {3, 3, 12, 90}};
    Canvas canvas(400, 20);
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapRowStride(c.width), c.stride) << c.width;
        const auto file = BuildBitmapFile(canvas.View(), GlyphCrop{0, 0, c.width, c.height}, kWhite);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(file->size(), c.fileSize) << c.width << "x" << c.height;
        const std::string bytes(file->begin(), file->end());
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(Le(bytes, 2, 4), c.fileSize);
        EXPECT_EQ(Le(bytes, 6, 4), 0u);
        EXPECT_EQ(Le(bytes, 10, 4), 54u);
        EXPECT_EQ(Le(bytes, 14, 4), 40u);
        EXPECT_EQ(Le(bytes, 18, 4), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(Le(bytes, 22, 4), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(Le(bytes, 26, 2), 1u);
        EXPECT_EQ(Le(bytes, 28, 2), 24u);
        for (std::size_t at = 30; at < 54; ++at)
            EXPECT_EQ(bytes[at], 0) << at;
        EXPECT_EQ(ReadBmp(bytes).error, "") << c.width << "x" << c.height;
    }
}

TEST(BitmapFile, RowsGoBottomUpInBlueGreenRedWithZeroPadding)
{
    // Two rows of three distinct colours, taken from column 1 of a wider surface, so a
    // flip, a channel swap or a shifted crop all change the bytes.
    Canvas canvas(5, 3);
    canvas.Set(0, 0, RGB(9, 9, 9));
    canvas.Set(1, 0, RGB(0x11, 0x12, 0x13));
    canvas.Set(2, 0, RGB(0x21, 0x22, 0x23));
    canvas.Set(3, 0, RGB(0x31, 0x32, 0x33));
    canvas.Set(1, 1, RGB(0x41, 0x42, 0x43));
    canvas.Set(2, 1, RGB(0x51, 0x52, 0x53));
    canvas.Set(4, 1, RGB(9, 9, 9));
    const auto file = BuildBitmapFile(canvas.View(), GlyphCrop{1, 0, 3, 2}, kWhite);
    ASSERT_TRUE(file.has_value());
    const std::vector<std::uint8_t> pixels(file->begin() + 54, file->end());
    const std::vector<std::uint8_t> expected{
        0x43, 0x42, 0x41, 0x53, 0x52, 0x51, 0xFF, 0xFF, 0xFF, 0, 0, 0, // bottom row: surface row 1
        0x13, 0x12, 0x11, 0x23, 0x22, 0x21, 0x33, 0x32, 0x31, 0, 0, 0, // top row: surface row 0
    };
    EXPECT_EQ(pixels, expected);
}

TEST(BitmapFile, PointsBeyondTheSurfaceBecomeTheBackground)
{
    Canvas canvas(2, 2);
    canvas.Set(0, 0, RGB(1, 2, 3));
    canvas.Set(1, 1, RGB(4, 5, 6));
    const auto file = BuildBitmapFile(canvas.View(), GlyphCrop{1, 0, 2, 3}, RGB(0x70, 0x80, 0x90));
    ASSERT_TRUE(file.has_value());
    const std::vector<std::uint8_t> pixels(file->begin() + 54, file->end());
    const std::vector<std::uint8_t> expected{
        0x90, 0x80, 0x70, 0x90, 0x80, 0x70, 0, 0, // surface row 2: beyond the surface
        6,    5,    4,    0x90, 0x80, 0x70, 0, 0, // row 1
        0xFF, 0xFF, 0xFF, 0x90, 0x80, 0x70, 0, 0, // row 0: white is white, not background
    };
    EXPECT_EQ(pixels, expected);
}

TEST(BitmapFile, NoBytesWhenTheMemoryCannotBeHad)
{
    Canvas canvas(2, 2);
    EXPECT_FALSE(BuildBitmapFile(canvas.View(), GlyphCrop{0, 0, 40000, 20000}, kWhite).has_value());
    EXPECT_FALSE(BuildBitmapFile(canvas.View(), GlyphCrop{0, 0, 0, 5}, kWhite).has_value());
    EXPECT_FALSE(BuildBitmapFile(canvas.View(), GlyphCrop{0, 0, 5, 0}, kWhite).has_value());
}

TEST(PngFile, EachColourReadsBackWithItsDepthAndEverySample)
{
    struct Case {
        PngColour colour;
        int width, height;
        int bits;     // as stored: bit depth times channels
        int channels; // as read back
    } const cases[] = {
        {PngColour::Grey1, 1, 1, 1, 1},     {PngColour::Grey1, 13, 5, 1, 1},     {PngColour::Grey1, 16, 3, 1, 1},
        {PngColour::Grey8, 7, 4, 8, 1},     {PngColour::GreyAlpha8, 9, 6, 16, 2}, {PngColour::Rgb8, 5, 3, 24, 3},
        {PngColour::Rgb8, 300, 200, 24, 3}, {PngColour::GreyAlpha8, 1, 40, 16, 2},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.bits) + " bits, " + std::to_string(c.width) + "x" + std::to_string(c.height);
        // Rows two bytes longer than the pixels need, the spare bytes 0xEE, so that a
        // stride mistaken for the row's size shows; the samples vary along and across
        // rows, so that every filter has something to predict.
        const std::size_t used = c.colour == PngColour::Grey1 ? (static_cast<std::size_t>(c.width) + 7) / 8
                                                              : static_cast<std::size_t>(c.width * c.channels);
        const std::size_t stride = used + 2;
        std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(c.height), 0xEE);
        for (int y = 0; y < c.height; ++y) {
            for (std::size_t i = 0; i < used; ++i)
                rows[static_cast<std::size_t>(y) * stride + i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(y) * 11 + i * i) % 256);
        }
        const auto file = EncodePng(PngImage{c.width, c.height, c.colour, rows.data(), stride});
        ASSERT_TRUE(file.has_value()) << what;
        const Image image = ReadPng(std::string(file->begin(), file->end()));
        ASSERT_EQ(image.error, "") << what;
        EXPECT_EQ(image.width, c.width) << what;
        EXPECT_EQ(image.height, c.height) << what;
        EXPECT_EQ(image.bits, c.bits) << what;
        ASSERT_EQ(image.channels, c.channels) << what;
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < c.height; ++y) {
            const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < c.width; ++x) {
                if (c.colour == PngColour::Grey1) {
                    expected.push_back(((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255 : 0);
                } else {
                    for (int k = 0; k < c.channels; ++k)
                        expected.push_back(row[x * c.channels + k]);
                }
            }
        }
        EXPECT_EQ(image.samples, expected) << what;
    }
}

TEST(PngFile, NoFileForAnImageWithoutPixelsOrWithASideBeyondAMillion)
{
    const std::uint8_t pixel[3] = {1, 2, 3};
    EXPECT_FALSE(EncodePng(PngImage{0, 1, PngColour::Rgb8, pixel, 3}).has_value());
    EXPECT_FALSE(EncodePng(PngImage{1, 0, PngColour::Rgb8, pixel, 3}).has_value());
    EXPECT_TRUE(EncodePng(PngImage{1, 1, PngColour::Rgb8, pixel, 3}).has_value());
    // One row of 1-bit pixels, as long as either build takes and one pixel longer.
    const std::vector<std::uint8_t> row(1000001 / 8 + 1, 0x55);
    EXPECT_TRUE(EncodePng(PngImage{1000000, 1, PngColour::Grey1, row.data(), row.size()}).has_value());
    EXPECT_FALSE(EncodePng(PngImage{1000001, 1, PngColour::Grey1, row.data(), row.size()}).has_value());
    EXPECT_TRUE(EncodePng(PngImage{1, 1000000, PngColour::Grey1, row.data(), 0}).has_value());
    EXPECT_FALSE(EncodePng(PngImage{1, 1000001, PngColour::Grey1, row.data(), 0}).has_value());
}
