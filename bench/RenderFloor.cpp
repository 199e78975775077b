// The floor that inkcast-export is measured against: FreeType renders each character of a
// list and a 24-bit BMP of the glyph's size is written for it with one fopen, fwrite and
// fclose, with no drawing surface, no ink scan and no care for partial files. Prints
// glyphs per second.
//
// Usage: inkcast_render_floor [--gdi | --sdf SPREAD] FONT-FILE PIXELS LIST OUTPUT-FOLDER
// LIST is CP932 text (UTF-8 after a byte-order mark), one character a line. Without --gdi
// FreeType loads and renders each glyph as it does by default; with --gdi it loads and renders it with the settings that
// Inkcast's GDI stand-in chooses for the face at that size (the interpreter, the load
// flags, the render mode), so that the floor does the same FreeType work. With --sdf it
// loads each outline unhinted (FT_LOAD_NO_BITMAP) and renders its signed distance field,
// SPREAD pixels either side, with FreeType's sdf renderer: the work of a distance field.

#include "RenderRules.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <iconv.h>
#include <string>
#include <vector>

namespace {

/// The characters of a list, one a line, as UTF-32 code points: CP932 text, or UTF-8 when
/// it begins with UTF-8's byte-order mark.
std::vector<char32_t> ReadList(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool utf8 = raw.rfind("\xEF\xBB\xBF", 0) == 0;
    if (utf8)
        raw.erase(0, 3);
    std::u32string wide(raw.size(), U'\0');
    iconv_t cd = iconv_open("UTF-32LE", utf8 ? "UTF-8" : "CP932");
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
    const bool gdi = argc == 6 && std::string(argv[1]) == "--gdi";
    const bool sdf = argc == 7 && std::string(argv[1]) == "--sdf";
    if (argc != 5 && !gdi && !sdf) {
        std::fprintf(stderr, "usage: %s [--gdi | --sdf SPREAD] FONT-FILE PIXELS LIST OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    char** args = argv + (gdi ? 2 : sdf ? 3 : 1);
    const int pixels = std::stoi(args[1]);
    const std::vector<char32_t> characters = ReadList(args[2]);
    const std::string folder = args[3];
    const auto start = std::chrono::steady_clock::now();

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, args[0], 0, &face) != 0) {
        std::fprintf(stderr, "cannot open the font %s\n", args[0]);
        return 2;
    }
    FT_Int32 loadFlags = FT_LOAD_DEFAULT;
    FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
    if (gdi) {
        const RenderSettings settings = SettingsFor(TraitsOf(face, pixels), pixels, RenderRequest{});
        PinRasteriser(library, settings);
        loadFlags = settings.loadFlags;
        renderMode = settings.renderMode;
    }
    if (sdf) {
        FT_Int spread = std::stoi(argv[2]);
        FT_Property_Set(library, "sdf", "spread", &spread);
        loadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
        renderMode = FT_RENDER_MODE_SDF;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    int written = 0;
    for (char32_t c : characters) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), loadFlags) != 0 || FT_Render_Glyph(face->glyph, renderMode) != 0)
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
        const bool mono = glyph.pixel_mode == FT_PIXEL_MODE_MONO;
        for (unsigned y = 0; y < glyph.rows && static_cast<int>(y) < height; ++y) {
            unsigned char* row = file.data() + 54 + stride * static_cast<std::size_t>(height - 1 - static_cast<int>(y));
            const unsigned char* source = glyph.buffer + y * static_cast<unsigned>(glyph.pitch);
            for (unsigned x = 0; x < glyph.width; ++x) {
                const unsigned coverage = mono ? ((source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : source[x];
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<unsigned char>(255 - coverage);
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
