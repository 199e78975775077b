// The floor that inkcast-export is measured against: FreeType renders each character of a
// list and a 24-bit BMP of the glyph's size is written for it, with no drawing surface,
// no ink scan and no care for partial files. Prints glyphs per second.
//
// Usage: inkcast_render_floor FONT-FILE PIXELS LIST OUTPUT-FOLDER
// LIST is CP932 text, one character a line.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>
#include <string>
#include <vector>

namespace {

/// The characters of a CP932 list, one a line, as UTF-32 code points.
std::vector<char32_t> ReadList(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u32string wide(raw.size(), U'\0');
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    char* src = raw.data();
    size_t srcLeft = raw.size();
    char* dst = reinterpret_cast<char*>(wide.data());
    size_t dstLeft = wide.size() * sizeof(char32_t);
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    wide.resize(wide.size() - dstLeft / sizeof(char32_t));
    std::vector<char32_t> out;
    for (char32_t c : wide) {
        if (c != U'\n' && c != U'\r')
            out.push_back(c);
    }
    return out;
}

void Put32(std::vector<unsigned char>& b, std::size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FONT-FILE PIXELS LIST OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const int pixels = std::stoi(argv[2]);
    const std::vector<char32_t> characters = ReadList(argv[3]);
    const std::string folder = argv[4];
    const auto start = std::chrono::steady_clock::now();

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "cannot open the font %s\n", argv[1]);
        return 2;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    int written = 0;
    for (char32_t c : characters) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_Bitmap& glyph = face->glyph->bitmap;
        const int width = glyph.width > 0 ? static_cast<int>(glyph.width) : 1;
        const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t {3};
        std::vector<unsigned char> file(54 + stride * static_cast<std::size_t>(height), 0);
        file[0] = 'B';
        file[1] = 'M';
        Put32(file, 2, static_cast<unsigned>(file.size()));
        Put32(file, 10, 54);
        Put32(file, 14, 40);
        Put32(file, 18, static_cast<unsigned>(width));
        Put32(file, 22, static_cast<unsigned>(height));
        file[26] = 1;
        file[28] = 24;
        for (unsigned y = 0; y < glyph.rows && static_cast<int>(y) < height; ++y) {
            unsigned char* row = file.data() + 54 + stride * static_cast<std::size_t>(height - 1 - static_cast<int>(y));
            for (unsigned x = 0; x < glyph.width; ++x) {
                const unsigned char v = static_cast<unsigned char>(255 - glyph.buffer[y * static_cast<unsigned>(glyph.pitch) + x]);
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        const std::string path = folder + "/" + std::to_string(static_cast<unsigned>(c)) + ".bmp";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
            ++written;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d files in %.3f s: %.0f glyphs/s\n", written, seconds, written / seconds);
    return 0;
}
