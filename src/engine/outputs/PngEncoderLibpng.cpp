// PNG through libpng, on systems that have it (the Linux build).

#include "PngFile.h"

#include <csetjmp>
#include <new>
#include <png.h>

namespace engine {

namespace {

void AppendBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

/// libpng's errors end the encoding: back to the setjmp in Encode.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

/// Runs libpng over `image`, appending the file's bytes to `bytes`. False when libpng
/// failed. An error long-jumps back here, so nothing between the setjmp and the end
/// may need destroying.
bool Encode(const PngImage& image, std::vector<std::uint8_t>* bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, AppendBytes, FlushNothing);
    const int bitDepth = image.colour == PngColour::Grey1 ? 1 : 8;
    const int colourType = image.colour == PngColour::Grey1 || image.colour == PngColour::Grey8 ? PNG_COLOR_TYPE_GRAY
                           : image.colour == PngColour::GreyAlpha8 ? PNG_COLOR_TYPE_GRAY_ALPHA
                                                                   : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rows + static_cast<std::size_t>(y) * image.stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const PngImage& image)
{
    if (image.width < 1 || image.height < 1)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!Encode(image, &bytes))
        return std::nullopt;
    return bytes;
}

} // namespace engine
