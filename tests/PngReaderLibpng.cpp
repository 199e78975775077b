/*
 * Decodes a PNG through libpng's simplified API: beginning reads the header's size and format, and
 * finishing fills a buffer sized for them.
 */
#include "ImageFiles.h"

#include <png.h>

Image ReadPng(const std::string& bytes)
{
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        image.error = png.message;
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // Depth times samples a pixel, from IHDR's bytes: 8-bit RGB (type 2) gives 24.
    image.bits = static_cast<unsigned char>(bytes[24]) * (bytes[25] == 2 ? 3 : bytes[25] == 4 ? 2 : 1); // IHDR
    image.channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(png.format));
    image.samples.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.samples.data(), 0, nullptr))
        image.error = png.message;
    return image;
}
