/*
 * Unit tests for the string list, the path helpers, the font and offscreen drawing, each test
 * standing alone. The string list tests check that entries keep their order and that lookups find
 * the first equal entry. The font tests check that size and height convert at 96 pixels per inch
 * and that the default face draws like a named one. The surface test reads the bitmap's bits
 * directly and compares them with Pixels.
 */
#include "Classes.h"
#include "CodePage.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(StringList, KeepsFirstSeenOrderAndFindsByLocaleComparison)
{
    // The code page is set before the byte strings below are added, since the test expects their
    // lookups to follow it.
    SetAnsiCodePage(932);
    TStringList list;
    list.SetCaseSensitive(true);
    for (const char* s : {"b", "a", "B", "\x81\xE6", "\x81"})
        list.Add(s);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Strings(2), "B");
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(list.IndexOf("B"), 2);
    // The NEC row's twin of 0x81E6, once by its comparison key and then by its bytes.
    EXPECT_EQ(list.IndexOf("\x87\x9A"), 3);
    EXPECT_EQ(list.IndexOf("\x87\x9A"), 3);
    EXPECT_EQ(list.IndexOf("\x81"), 4);
    EXPECT_EQ(list.IndexOf("A"), -1);
    EXPECT_EQ(list.IndexOf("abc"), -1);
    list.Add("A");
    list.Add("abc");
    EXPECT_EQ(list.IndexOf("A"), 5) << "a string not found before is found once added";
    EXPECT_EQ(list.IndexOf("abc"), 6);
    list.Add("\x87\x9A");
    EXPECT_EQ(list.IndexOf("\x87\x9A"), 3) << "the first equal entry, however it was added";
    // Strings(Count()) is one past the last index, so it is expected to throw.
    EXPECT_THROW(list.Strings(list.Count()), Exception);
    // Switching case sensitivity on a list that already holds entries is expected to throw.
    EXPECT_THROW(list.SetCaseSensitive(false), Exception);
}

TEST(Paths, ExtractFilePathKeepsTheFinalDelimiter)
{
    EXPECT_EQ(ExtractFilePath("/home/user/list.txt"), "/home/user/");
    EXPECT_EQ(ExtractFilePath("/list.txt"), "/");
    EXPECT_EQ(ExtractFilePath("list.txt"), "");
    EXPECT_EQ(ExtractFilePath(""), "");
}

TEST(Paths, DirectoryExistsOnlyForFolders)
{
    TempDir dir;
    // An empty file gives a path that exists but is not a folder.
    WriteBytes(dir / "f", "");
    EXPECT_TRUE(DirectoryExists(dir.Utf8()));
    EXPECT_FALSE(DirectoryExists(dir / "f"));
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
    // An empty path is expected to count as no folder.
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(Font, SizeFollowsHeightAtTheLayoutResolution)
{
    TFont font;
    EXPECT_EQ(font.Name(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(font.Height(), -12);
    EXPECT_EQ(font.Size(), 9);
    // Each pair is a height and the size expected back; the sizes match -height × 72 / 96 rounded,
    // so -13 gives 9.75, read as 10, and a positive 12 gives -9.
    const int heights[][2] = {{-16, 12}, {-13, 10}, {-11, 8}, {-267, 200}, {12, -9}};
    for (const auto& h : heights) {
        font.SetHeight(h[0]);
        EXPECT_EQ(font.Size(), h[1]) << h[0];
    }
    // 200 × 96 / 72 is 266.67, expected back rounded as a height of -267.
    font.SetSize(200);
    EXPECT_EQ(font.Height(), -267);
}

// The default face's name is the system's Japanese gothic face, which on Linux and in the
// tests' Wine prefix is IPAPGothic under another name: it draws as IPAPGothic does.
TEST(Font, TheDefaultFaceDrawsAsIPAPGothic)
{
    SetAnsiCodePage(932);
    // Draws the character in the named face at height -32 on a fresh 40 by 40 surface and returns
    // one character per pixel, row by row, with '#' wherever the pixel is not white.
    const auto draw = [](const char* name) {
        OffscreenSurface surface(40, 40);
        EXPECT_TRUE(surface.Valid());
        TCanvas& canvas = surface.Canvas();
        canvas.Font().SetName(name);
        canvas.Font().SetHeight(-32);
        TextOutA(canvas.Handle(), 4, 2, "\x82\xA0", 2); // あ
        std::string ink;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x)
                ink += canvas.Pixels(x, y) == RGB(255, 255, 255) ? '.' : '#';
        }
        return ink;
    };
    const std::string gothic = draw("IPAPGothic");
    // The gothic drawing must carry ink, or the equality below would pass on two blank surfaces.
    EXPECT_NE(gothic.find('#'), std::string::npos);
    EXPECT_EQ(draw("ＭＳ Ｐゴシック"), gothic);
    // A different face must draw differently, so the comparison really tells faces apart.
    EXPECT_NE(draw("IPAMincho"), gothic);
}

TEST(Surface, ItsBitsAreTheColoursGetPixelGives)
{
    // The ink scan and the outputs read the surface's bits in place, each as a COLORREF.
    OffscreenSurface surface(8, 4);
    ASSERT_TRUE(surface.Valid());
    TCanvas& canvas = surface.Canvas();
    canvas.Brush().SetColor(static_cast<TColor>(RGB(200, 30, 5)));
    canvas.FillRect(RECT{2, 1, 5, 3});
    BITMAP bitmap{};
    ASSERT_NE(GetObjectA(surface.Bitmap(), sizeof bitmap, &bitmap), 0);
    ASSERT_NE(bitmap.bmBits, nullptr);
    ASSERT_EQ(bitmap.bmBitsPixel, 32);
    for (int y = 0; y < 4; ++y) {
        // Rows start bmWidthBytes apart, so each row is found by byte offset before being read as
        // COLORREF values.
        const auto* row = reinterpret_cast<const COLORREF*>(static_cast<const BYTE*>(bitmap.bmBits) + y * bitmap.bmWidthBytes);
        for (int x = 0; x < 8; ++x) {
            // RECT's right and bottom are exclusive, so the fill covers x 2 to 4 and y 1 to 2.
            const bool filled = x >= 2 && x < 5 && y >= 1 && y < 3;
            // The top byte is masked off because only the colour's low 24 bits are compared.
            EXPECT_EQ(row[x] & 0xFFFFFF, filled ? RGB(200, 30, 5) : RGB(255, 255, 255)) << x << "," << y;
            EXPECT_EQ(row[x] & 0xFFFFFF, canvas.Pixels(x, y)) << x << "," << y;
        }
    }
}
