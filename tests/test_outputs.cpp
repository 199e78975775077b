// inkcast-export's outputs read back by tools of their own: PNG files by libpng, BMP
// files by a small reader of the tests' own (ImageFiles.h), the C file by the C and C++
// compilers. Each is compared with the BMP files of the same glyphs, which the tests of
// the rendering pin at 24 bits.
// Grey levels of GDI (0, 16, ... 255 and the like) are chosen as thresholds, so that a
// pixel exactly at the threshold tells "below" from "not above".

#include "ExportRun.h"
#include "ImageFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// The grey of a pixel of the 24-bit files, whose glyphs are drawn in greys alone.
int GreyOf(const Image& colour, int x, int y)
{
    const std::uint8_t* p = colour.At(x, y);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "(" << x << ", " << y << ") is not grey";
    return p[0];
}

const std::string kList = "F\ni\ng\nW\n\x82\xA0\n\x95\x5C\n";

} // namespace

TEST(Outputs, EveryFormatAndDepthHoldsThePixelsOfTheColourFiles)
{
    struct Case {
        const char* options;
        const char* extension;
        int bits;
        int threshold;
        const char* antialias;
    } const cases[] = {
        {"--bits 8", ".bmp", 8, 0, "on"},
        {"--bits 1", ".bmp", 1, 128, "on"},
        {"--bits 1 --threshold 223", ".bmp", 1, 223, "on"},
        {"--bits 1", ".bmp", 1, 128, "off"},
        {"--format png --bits 24", ".png", 24, 0, "on"},
        {"--format png", ".png", 16, 0, "on"},
        {"--format png --bits 1", ".png", 1, 128, "on"},
        {"--format png --bits 1 --threshold 48", ".png", 1, 48, "on"},
        {"--format png --bits 1", ".png", 1, 128, "off"},
    };
    TempDir dir;
    WriteBytes(dir / "list.txt", kList);
    std::map<std::string, std::map<std::string, Image>> colour; // by --antialias, by name
    for (const char* antialias : {"on", "off"}) {
        const std::string folder = dir / (std::string("colour-") + antialias);
        fs::create_directory(folder);
        ASSERT_EQ(Export(std::string("-q -f IPAGothic --pixels 20 --antialias ") + antialias + " -o " + Q(folder) + " " + Q(dir / "list.txt")).status, 0);
        for (const auto& [name, bytes] : FilesIn(folder)) {
            colour[antialias][fs::path(name).stem().string()] = ReadBmp(bytes);
            ASSERT_EQ(colour[antialias][fs::path(name).stem().string()].error, "") << name;
        }
        ASSERT_EQ(colour[antialias].size(), 6u);
    }
    int index = 0;
    for (const Case& c : cases) {
        const std::string folder = dir / std::to_string(index++);
        fs::create_directory(folder);
        const ExportResult r = Export(std::string("-q -f IPAGothic --pixels 20 --antialias ") + c.antialias + " " + c.options + " -o "
                                      + Q(folder) + " " + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        ASSERT_EQ(FilesIn(folder).size(), 6u) << c.options;
        bool grey = false;
        for (const auto& [stem, reference] : colour[c.antialias]) {
            const std::string what = std::string(c.options) + " --antialias " + c.antialias + ": " + stem;
            const Image image = Read(folder + "/" + stem + c.extension);
            ASSERT_EQ(image.error, "") << what;
            ASSERT_EQ(image.width, reference.width) << what;
            ASSERT_EQ(image.height, reference.height) << what;
            EXPECT_EQ(image.bits, c.bits) << what;
            if (c.bits == 1 && c.extension == std::string(".bmp")) {
                using Rgb = std::array<std::uint8_t, 3>;
                EXPECT_EQ(image.palette, (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}})) << what;
            }
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const int g = GreyOf(reference, x, y);
                    grey = grey || (g != 0 && g != 255);
                    const std::uint8_t* p = image.At(x, y);
                    const bool ink = g < c.threshold;
                    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
                    if (c.extension == std::string(".bmp")) {
                        // 8 bits: the index is the grey, in a table of greys; 1 bit: 1 is ink.
                        ASSERT_EQ(image.indices[i], c.bits == 8 ? g : ink ? 1 : 0) << what << " at " << x << ", " << y;
                        ASSERT_EQ(p[0], c.bits == 8 ? g : ink ? 0 : 255) << what << " at " << x << ", " << y;
                    } else if (c.bits == 24) {
                        ASSERT_EQ(std::vector<int>(p, p + 3), std::vector<int>(reference.At(x, y), reference.At(x, y) + 3)) << what;
                    } else if (c.bits == 16) {
                        // Grey and alpha: black ink over transparent, which over white gives the grey back.
                        ASSERT_EQ(image.channels, 2) << what;
                        ASSERT_EQ(p[0], 0) << what;
                        ASSERT_EQ(p[1], 255 - g) << what << " at " << x << ", " << y;
                    } else {
                        ASSERT_EQ(image.channels, 1) << what;
                        ASSERT_EQ(p[0], ink ? 0 : 255) << what << " at " << x << ", " << y;
                    }
                }
            }
        }
        // Grey edges make the thresholds count; without smoothing there is only black and white.
        EXPECT_EQ(grey, c.antialias == std::string("on")) << c.options;
    }
}

namespace {

/// A program that prints every glyph of the C file "glyphs.h" as the test reads the BMP
/// files: a line of its numbers, then its rows, "#" for ink and "." for none (8 bits:
/// the ink's value). It looks each glyph up with glyphs_find.
const char* const kPrintGlyphs = R"(#include "glyphs.h"
#include <stdio.h>

static int Pixel(const glyphs_glyph *g, int x, int y)
{
#if GLYPHS_BITS_PER_PIXEL == 8
    return g->bitmap[y * g->width + x];
#elif GLYPHS_COLUMN_LAYOUT
    return (g->bitmap[(y / 8) * g->width + x] >> (y % 8)) & 1;
#else
    return (g->bitmap[y * ((g->width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
#endif
}

int main(void)
{
    int i, x, y;
    printf("%d %d %d\n", GLYPHS_COUNT, GLYPHS_CELL_HEIGHT, GLYPHS_ASCENT);
    for (i = 0; i < GLYPHS_COUNT; ++i) {
        const glyphs_glyph *g = glyphs_find(glyphs_table[i].code_point);
        printf("U+%04X %d %d %d %d\n", (unsigned)g->code_point, g->width, g->height, g->x_offset, g->advance);
        for (y = 0; y < g->height; ++y) {
            for (x = 0; x < g->width; ++x) {
#if GLYPHS_BITS_PER_PIXEL == 8
                printf("%d ", Pixel(g, x, y));
#else
                putchar(Pixel(g, x, y) ? '#' : '.');
#endif
            }
            putchar('\n');
        }
    }
    return glyphs_find(0x10FFFF) != NULL;
}
)";

/// Compiles `source` with `compiler` and the flags of the C file's promise into
/// `program`, without a warning; the compiler's complaints, or empty.
std::string Compile(const TempDir& dir, const std::string& compiler, const std::string& source, const std::string& program)
{
    const std::string flags = compiler == "gcc" ? "-std=c99 -x c" : "-std=c++17 -x c++";
    const std::string command = compiler + " " + flags + " -Wall -Wextra -pedantic -Werror -I " + Q(dir.Path().string()) + " "
        + Q(source) + " -o " + Q(program) + " 2>" + Q(dir / "compiler.txt");
    return std::system(command.c_str()) == 0 ? std::string() : "failed: " + command + "\n" + ReadBytes(dir / "compiler.txt");
}

/// What the test program prints for the glyphs of the manifest `csv` read from their
/// BMP files (of 24 bits, or 8 with --bits 8), sorted by code point: 1-bit pixels are
/// ink below `threshold`.
std::string ExpectedPrint(const std::string& csv, int bits, int threshold)
{
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row); // the header
    std::map<std::string, std::string> glyphs;
    int cellHeight = 0, ascent = 0;
    while (std::getline(rows, row)) {
        std::vector<std::string> f;
        std::istringstream fields(row);
        for (std::string field; std::getline(fields, field, ',');)
            f.push_back(field);
        const Image image = ReadBmp(ReadBytes(f[0]));
        EXPECT_EQ(image.error, "") << f[0];
        std::string text = f[2] + " " + f[5] + " " + f[6] + " " + f[4] + " " + f[9] + "\n";
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int g = GreyOf(image, x, y);
                text += bits == 8 ? std::to_string(255 - g) + " " : g < threshold ? "#" : ".";
            }
            text += "\n";
        }
        glyphs[f[2]] = text;
        cellHeight = std::stoi(f[6]);
        ascent = std::stoi(f[7]);
    }
    std::string all = std::to_string(glyphs.size()) + " " + std::to_string(cellHeight) + " " + std::to_string(ascent) + "\n";
    for (const auto& [codePoint, text] : glyphs)
        all += text;
    return all;
}

} // namespace

TEST(Outputs, TheCFileCompilesInBothLanguagesAndHoldsTheGlyphsBits)
{
    struct Case {
        const char* options;
        int bits;
        int threshold;
    } const cases[] = {
        {"", 1, 128},
        {"--c-layout columns", 1, 128},
        {"--c-layout columns --threshold 207", 1, 207},
        {"--bits 8", 8, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Glyphs in list order (not sorted), one of 7 rows of ink and a cell of 21 rows, so
        // the last page of the columns layout is part empty.
        WriteBytes(dir / "list.txt", "\x95\x5C\nW\ni\ng\n\x82\xA0\n");
        WriteBytes(dir / "print.c", kPrintGlyphs);
        WriteBytes(dir / "unused.c", "#include \"glyphs.h\"\nint main(void) { return 0; }\n");
        const ExportResult r = Export(std::string("-q -f IPAGothic --pixels 20 --antialias on --format c --format bmp --manifest ")
                                      + Q(dir / "glyphs.csv") + " " + c.options + " " + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        const std::string expected = ExpectedPrint(ReadBytes(dir / "glyphs.csv"), c.bits, c.threshold);
        EXPECT_EQ(ReadBytes(dir / "glyphs.h").find("\""), std::string::npos) << "no string literals";
        for (const char* compiler : {"gcc", "g++"}) {
            const std::string program = dir / (std::string("print-") + compiler);
            ASSERT_EQ(Compile(dir, compiler, dir / "print.c", program), "") << c.options;
            ASSERT_EQ(Compile(dir, compiler, dir / "unused.c", dir / "unused"), "") << c.options;
            ASSERT_EQ(std::system((Q(program) + " >" + Q(dir / "printed.txt")).c_str()), 0) << c.options;
            EXPECT_EQ(ReadBytes(dir / "printed.txt"), expected) << c.options << " " << compiler;
        }
    }
}

TEST(Outputs, ACFileOfNoGlyphsCompilesAndFindsNothing)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "\n \n");
    WriteBytes(dir / "find.c", "#include \"empty.h\"\nint main(void) { return empty_find(0x41) != NULL || EMPTY_COUNT != 0; }\n");
    const ExportResult r = Export("-q --format c --c-name empty " + Q(dir / "list.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* compiler : {"gcc", "g++"}) {
        ASSERT_EQ(Compile(dir, compiler, dir / "find.c", dir / "find"), "");
        EXPECT_EQ(std::system(Q(dir / "find").c_str()), 0) << compiler;
    }
}
