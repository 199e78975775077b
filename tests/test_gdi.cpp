/*
 * Checks the program's GDI layer against pixels read back with GetPixel: face substitution,
 * realised font files, text metrics, which objects a device context accepts and when they can be
 * deleted, filling, opaque and transparent text, bounds accumulation, extents and glyph indices,
 * font data, vertical faces, simulated bold and italic, the TCanvas and TFont wrappers, and
 * kerning pairs. Surface gives each test a memory device context holding a bitmap made compatible
 * with the screen. SelectedFont keeps a font selected for a scope and restores the old one before
 * deleting its own. The Gdi fixture sets the ANSI code page to 932 before each of its tests, so
 * the byte strings passed to the A functions are read in that code page. FontSubstitution runs
 * without it.
 */
#include "CodePage.h"
#include "FontSubstitution.h"
#include "Gdi.h"
#include "Graphics.h"
#include "RealizedFont.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

/// A memory device context holding a 32-bit bitmap, made as the window makes its glyph
/// surface: both compatible with a window device context.
class Surface {
public:
    // Members are initialised in declaration order, and dc_ and bitmap_ are both made from
    // window_, which comes first. The bitmap is made from the window's context, because a fresh
    // memory context holds a monochrome stock bitmap and CreateCompatibleBitmap on it is refused.
    Surface(int width, int height) : window_(GetDC(nullptr)), dc_(CreateCompatibleDC(window_)), bitmap_(CreateCompatibleBitmap(window_, width, height))
    {
        SelectObject(dc_, bitmap_);
    }
    ~Surface()
    {
        // Deleting the device context first releases the bitmap from it; a bitmap still selected
        // cannot be deleted.
        DeleteDC(dc_);
        DeleteObject(bitmap_);
        ReleaseDC(nullptr, window_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC Dc() const { return dc_; }

    // The default rectangle is larger than any surface here; FillRect clips it to the bitmap.
    void Fill(COLORREF color, RECT rect = {0, 0, 10000, 10000}) const
    {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc_, &rect, brush);
        DeleteObject(brush);
    }

    /// Every pixel of a width × height region, row by row.
    std::vector<COLORREF> Pixels(int width, int height) const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(GetPixel(dc_, x, y));
        return out;
    }

private:
    HDC window_;
    HDC dc_;
    HBITMAP bitmap_;
};

// lf{} zeroes the last byte of lfFaceName, which strncpy never writes, so a long name is cut but
// stays null-terminated. `face` is passed as raw bytes, read in the code page.
LOGFONTA LogFont(const std::string& face, LONG height)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

/// A font selected into a device context for the length of a scope.
class SelectedFont {
public:
    // dc_ and font_ are declared before old_, so the font exists by the time it is selected.
    SelectedFont(HDC dc, const LOGFONTA& lf) : dc_(dc), font_(CreateFontIndirectA(&lf)), old_(SelectObject(dc, font_)) {}
    ~SelectedFont()
    {
        // The old object goes back before DeleteObject, since a selected font cannot be deleted.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

TEXTMETRICA Metrics(HDC dc)
{
    TEXTMETRICA tm{};
    // EXPECT rather than ASSERT because the function returns a value; on failure the metrics read
    // as zeros.
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    return tm;
}

int InkCount(const std::vector<COLORREF>& pixels, COLORREF back)
{
    int n = 0;
    // Any pixel differing from `back` counts, including the blended edge pixels of anti-aliased
    // ink.
    for (COLORREF c : pixels)
        n += c != back;
    return n;
}

class Gdi : public ::testing::Test {
protected:
    void SetUp() override { SetAnsiCodePage(932); }
};

} // namespace

TEST(FontSubstitution, WindowsFacesGoToTheIpaFaces)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"ms pgothic", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},   {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},      {"ＭＳ 明朝", "IPAMincho"},   {"MS MINCHO", "IPAMincho"},
        {"DejaVu Sans", "DejaVu Sans"},    {"MS Gothic2", "MS Gothic2"}, {"", ""},
    };
    // Full-width and ASCII names map alike, and ASCII case is ignored ("MS MINCHO"). Names not in
    // the table, including "MS Gothic2" and "", pass through unchanged.
    for (const auto& [face, expected] : cases)
        EXPECT_EQ(SubstituteFaceName(face), expected) << face;
}

TEST_F(Gdi, FontsRealiseToTheSubstitutedFaceFiles)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ＭＳ Ｐゴシック", "ipagp.ttf"},
        {"MS Gothic", "ipag.ttf"},
        {"@ＭＳ ゴシック", "ipag.ttf"},
        {"ＭＳ 明朝", "ipam.ttf"},
        {"IPAPMincho", "ipamp.ttf"},
    };
    for (const auto& [face, file] : cases) {
        FontRequest request;
        request.faceName = face;
        request.height = -16;
        const auto font = RealizedFont::Realize(request);
        ASSERT_NE(font, nullptr) << face;
        // canonical resolves links, so the comparison is by the real file's name.
        EXPECT_EQ(std::filesystem::canonical(font->FilePath()).filename(), file) << face;
        // face[0] is the first byte of the UTF-8 name; only an "@" prefix makes the font vertical.
        EXPECT_EQ(font->IsVertical(), face[0] == '@') << face;
    }
}

TEST_F(Gdi, MetricsComeFromTheWindowsAscentAndDescent)
{
    // IPAGothic: 2048 units to the em, usWinAscent 1802, usWinDescent 401, xAvgCharWidth
    // 1024, bounding box from x -932 to 2048 (2980 units wide, the largest ink width GDI
    // reports as tmMaxCharWidth). A positive height is the cell height; 34 gives the em
    // height 32.
    struct Case {
        LONG height;
        LONG ascent, descent, maxWidth, aveWidth;
    } const cases[] = {{-16, 14, 3, 23, 8}, {-32, 28, 6, 47, 16}, {34, 28, 6, 47, 16}, {-96, 84, 19, 140, 48}};
    Surface surface(4, 4);
    for (const Case& c : cases) {
        SelectedFont font(surface.Dc(), LogFont("IPAGothic", c.height));
        const TEXTMETRICA tm = Metrics(surface.Dc());
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
        EXPECT_EQ(tm.tmHeight, c.ascent + c.descent) << c.height;
        // Internal leading is the cell height less the em: 17 - 16 = 1 at -16. For the positive
        // height the em is 32.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - std::abs(c.height < 0 ? c.height : 32)) << c.height;
        EXPECT_EQ(tm.tmMaxCharWidth, c.maxWidth) << c.height;
        EXPECT_EQ(tm.tmAveCharWidth, c.aveWidth) << c.height;
    }
}

TEST_F(Gdi, UnsupportedFontRequestsAreRefused)
{
    // Each copy differs from an accepted request in one field only, so each refusal is owed to
    // that field.
    std::vector<LOGFONTA> refused(6, LogFont("IPAGothic", -16));
    refused[0].lfHeight = 0;
    refused[1].lfWidth = 8;
    refused[2].lfEscapement = 900;
    refused[3].lfOrientation = 900;
    refused[4].lfUnderline = 1;
    refused[5].lfStrikeOut = 1;
    for (const LOGFONTA& lf : refused)
        EXPECT_EQ(CreateFontIndirectA(&lf), nullptr);
}

TEST_F(Gdi, BitmapsAreMadeFromTheScreenFormatOnly)
{
    HDC window = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(window);
    // A fresh memory device context holds the monochrome stock bitmap: one black pixel.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    // The stock bitmap is 1×1, so column 1 already lies outside it.
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    // A bitmap compatible with the monochrome memory context is refused, as is one of zero width.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 8, 8), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(window, 0, 8), nullptr);

    HBITMAP bitmap = CreateCompatibleBitmap(window, 8, 8);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ stock = SelectObject(dc, bitmap);
    EXPECT_NE(stock, nullptr);
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 0));

    // The selected bitmap shows its pixels, rows from the top, as GetPixel reads them.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    RECT cell{2, 3, 3, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &cell, red);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmHeight, 8);
    EXPECT_EQ(info.bmBitsPixel, 32);
    ASSERT_NE(info.bmBits, nullptr);
    // Row 3 begins 3 · bmWidthBytes bytes in; dividing by 4 gives its index in 32-bit words, and
    // +2 is column 2. The stored word must equal the COLORREF that GetPixel returns.
    EXPECT_EQ(static_cast<const COLORREF*>(info.bmBits)[3 * info.bmWidthBytes / 4 + 2], GetPixel(dc, 2, 3));
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 0, 0));
    // Asking a brush for a BITMAP is refused with 0.
    EXPECT_EQ(GetObjectA(red, sizeof info, &info), 0);
    EXPECT_TRUE(DeleteObject(red));

    // With the 32-bit bitmap now selected, the memory context can make compatible bitmaps.
    HBITMAP second = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_NE(second, nullptr);

    // A bitmap is in one memory device context at a time and cannot be deleted there.
    HDC other = CreateCompatibleDC(window);
    // Selecting `bitmap` into a second context fails while dc holds it, and a bitmap cannot be
    // selected into the window context at all.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(SelectObject(window, second), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    // Putting the stock bitmap back returns `bitmap`, freeing it for `other` and for deletion.
    EXPECT_EQ(SelectObject(dc, stock), bitmap);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_TRUE(DeleteDC(dc));
    // ReleaseDC returns 1 when it releases the context.
    EXPECT_EQ(ReleaseDC(nullptr, window), 1);
}

TEST_F(Gdi, ObjectsSelectedIntoADeviceContextCannotBeDeleted)
{
    Surface surface(4, 4);
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    const LOGFONTA lf = LogFont("IPAGothic", -12);
    HFONT font = CreateFontIndirectA(&lf);
    // Pen style 1 (PS_DASH) is refused; only PS_SOLID is shown to be accepted.
    EXPECT_EQ(CreatePen(1, 1, kRed), nullptr);
    // A fresh context starts with the white stock brush, the black stock pen and the system font;
    // SelectObject returns the object it replaces.
    EXPECT_EQ(SelectObject(surface.Dc(), brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(surface.Dc(), pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(surface.Dc(), font), GetStockObject(SYSTEM_FONT));
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(font)})
        EXPECT_FALSE(DeleteObject(object));
    EXPECT_EQ(SelectObject(surface.Dc(), GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ(SelectObject(surface.Dc(), GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(surface.Dc(), GetStockObject(SYSTEM_FONT)), font);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(font)})
        EXPECT_TRUE(DeleteObject(object));

    // The window has no palette: a null palette is refused and the default one stays.
    EXPECT_EQ(SelectPalette(surface.Dc(), nullptr, FALSE), nullptr);
    EXPECT_EQ(SelectPalette(surface.Dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectObject(surface.Dc(), GetStockObject(DEFAULT_PALETTE)), nullptr);
}

TEST_F(Gdi, FillRectExcludesRightAndBottomAndClipsToTheBitmap)
{
    Surface surface(5, 4);
    surface.Fill(kWhite);
    surface.Fill(kRed, RECT{-3, 1, 2, 3});
    surface.Fill(kBlue, RECT{4, -2, 9, 1});
    const COLORREF W = kWhite, R = kRed, B = kBlue;
    // The red rectangle is clipped to x 0–1 on rows 1–2, and the blue one to x 4 on row 0. Right
    // and bottom edges are excluded, giving row 0 W W W W B, rows 1 and 2 R R W W W, and row 3 all
    // white.
    const std::vector<COLORREF> expected{W, W, W, W, B, R, R, W, W, W, R, R, W, W, W, W, W, W, W, W};
    EXPECT_EQ(surface.Pixels(5, 4), expected);
    EXPECT_EQ(GetPixel(surface.Dc(), 5, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(surface.Dc(), 0, 4), CLR_INVALID);
    EXPECT_EQ(GetPixel(surface.Dc(), -1, 0), CLR_INVALID);
    RECT all{0, 0, 5, 4};
    // The hollow brush paints nothing.
    FillRect(surface.Dc(), &all, static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
    EXPECT_EQ(surface.Pixels(5, 4), expected);

    // Filling the whole bitmap again covers everything drawn since the last such fill.
    surface.Fill(kWhite);
    EXPECT_EQ(surface.Pixels(5, 4), std::vector<COLORREF>(20, kWhite));
    SelectedFont font(surface.Dc(), LogFont("IPAGothic", -12));
    // Drawn 3 pixels above the top, so only part of the glyph falls on the bitmap, but some ink
    // must.
    ASSERT_TRUE(TextOutA(surface.Dc(), 1, -3, "W", 1));
    EXPECT_GT(InkCount(surface.Pixels(5, 4), kWhite), 0);
    surface.Fill(kWhite);
    EXPECT_EQ(surface.Pixels(5, 4), std::vector<COLORREF>(20, kWhite));

    // A part filled with the colour the rest has: what was drawn outside it stays, and
    // the next fill of the whole covers it still; a part that holds all that was drawn
    // leaves the bitmap all of one colour.
    surface.Fill(kRed, RECT{1, 1, 4, 3});
    surface.Fill(kWhite, RECT{0, 0, 2, 4});
    // The red covers x 1–3 on rows 1–2 (6 pixels); the white fill takes back x 1, leaving 4.
    EXPECT_EQ(InkCount(surface.Pixels(5, 4), kWhite), 4);
    surface.Fill(kWhite);
    EXPECT_EQ(surface.Pixels(5, 4), std::vector<COLORREF>(20, kWhite));
    surface.Fill(kRed, RECT{1, 1, 4, 3});
    // This part spans rows 0–2 over the full width, so it covers all the red.
    surface.Fill(kWhite, RECT{0, 0, 5, 3});
    EXPECT_EQ(surface.Pixels(5, 4), std::vector<COLORREF>(20, kWhite));
    surface.Fill(kBlue, RECT{2, 2, 3, 3});
    surface.Fill(kWhite);
    EXPECT_EQ(surface.Pixels(5, 4), std::vector<COLORREF>(20, kWhite));
}

TEST_F(Gdi, TextIsDrawnInTheTextColourOverAnOpaqueCell)
{
    Surface surface(50, 45);
    SelectedFont font(surface.Dc(), LogFont("IPAGothic", -32));
    const TEXTMETRICA tm = Metrics(surface.Dc());
    SetTextColor(surface.Dc(), kBlue);
    SetBkColor(surface.Dc(), kWhite);

    // Opaque: the whole cell (a full-width advance by the cell height) becomes white or
    // ink blended from white to blue; everything beyond it stays red.
    surface.Fill(kRed);
    // One double-byte character in code page 932. Its cell is 32 wide, the full-width advance at
    // this em, by tmHeight (34) high.
    ASSERT_TRUE(TextOutA(surface.Dc(), 3, 2, "\x95\x5c", 2));
    bool fullInk = false;
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 50; ++x) {
            const COLORREF c = GetPixel(surface.Dc(), x, y);
            const bool inCell = x >= 3 && x < 3 + 32 && y >= 2 && y < 2 + tm.tmHeight;
            if (!inCell) {
                EXPECT_EQ(c, kRed) << x << "," << y;
                continue;
            }
            // A blend between white and blue keeps blue at 255 and red equal to green.
            EXPECT_EQ(GetBValue(c), 255) << x << "," << y;
            EXPECT_EQ(GetRValue(c), GetGValue(c)) << x << "," << y;
            fullInk = fullInk || c == kBlue;
        }
    }
    EXPECT_TRUE(fullInk);

    // Transparent: only the ink changes the surface, and it is the same ink.
    const std::vector<COLORREF> opaque = surface.Pixels(50, 45);
    surface.Fill(kWhite);
    SetBkMode(surface.Dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutA(surface.Dc(), 3, 2, "\x95\x5c", 2));
    std::vector<COLORREF> transparent = surface.Pixels(50, 45);
    for (std::size_t i = 0; i < opaque.size(); ++i) {
        if (transparent[i] != kWhite) {
            EXPECT_EQ(transparent[i], opaque[i]) << i;
        } else {
            // Where the transparent draw left white, the opaque one drew either background white
            // or nothing, leaving red beyond the cell.
            EXPECT_TRUE(opaque[i] == kWhite || opaque[i] == kRed) << i;
        }
    }
}

TEST_F(Gdi, BoundsHoldWhatWasDrawnWhileTheyAreAccumulated)
{
    Surface surface(60, 50);
    SelectedFont font(surface.Dc(), LogFont("IPAGothic", -32));
    const TEXTMETRICA tm = Metrics(surface.Dc());
    RECT bounds{};
    // Nothing is accumulated while bounds are disabled, not even the fill that follows.
    EXPECT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_RESET) << "nothing accumulated before they are enabled";
    surface.Fill(kWhite);
    EXPECT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_RESET);

    // Returns the state before the call: disabled and empty.
    EXPECT_EQ(SetBoundsRect(surface.Dc(), nullptr, DCB_RESET | DCB_ENABLE), DCB_DISABLE | DCB_RESET);
    ASSERT_TRUE(TextOutA(surface.Dc(), 3, 2, "\x95\x5c", 2));
    EXPECT_EQ(GetBoundsRect(surface.Dc(), &bounds, DCB_RESET), DCB_SET);
    // Opaque text: the cell, clipped to the bitmap.
    EXPECT_EQ(bounds.left, 3);
    EXPECT_EQ(bounds.top, 2);
    // 3 plus the 32-pixel full-width advance.
    EXPECT_EQ(bounds.right, 35);
    EXPECT_EQ(bounds.bottom, std::min<LONG>(2 + tm.tmHeight, 50));
    EXPECT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_RESET) << "emptied by the last call";

    // Transparent text: the ink's box alone, within the cell.
    surface.Fill(kWhite);
    SetBoundsRect(surface.Dc(), nullptr, DCB_RESET);
    SetBkMode(surface.Dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutA(surface.Dc(), 3, 2, "i", 1));
    ASSERT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_SET);
    // Every pixel outside the bounds is white, so the bounds hold all the ink.
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
            if (!inside) {
                EXPECT_EQ(GetPixel(surface.Dc(), x, y), kWhite) << x << "," << y;
            }
        }
    }
    EXPECT_LT(bounds.right - bounds.left, 10);
    const RECT extra{50, 40, 55, 45};
    // Adds `extra` to the bounds and disables accumulation, returning the earlier state: enabled
    // and set.
    EXPECT_EQ(SetBoundsRect(surface.Dc(), &extra, DCB_ACCUMULATE | DCB_DISABLE), DCB_ENABLE | DCB_SET);
    ASSERT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_SET);
    EXPECT_EQ(bounds.right, 55);
    surface.Fill(kRed);
    ASSERT_EQ(GetBoundsRect(surface.Dc(), &bounds, 0), DCB_SET);
    EXPECT_EQ(bounds.bottom, 45) << "disabled: the fill is not added";
}

TEST_F(Gdi, TheCellFollowsThePenAndCharactersFollowTheirAdvance)
{
    Surface a(60, 30);
    Surface b(60, 30);
    SelectedFont fa(a.Dc(), LogFont("IPAPGothic", -16));
    SelectedFont fb(b.Dc(), LogFont("IPAPGothic", -16));
    a.Fill(kWhite);
    b.Fill(kWhite);
    ASSERT_TRUE(TextOutA(a.Dc(), 0, 0, "iW", 2));
    ASSERT_TRUE(TextOutA(b.Dc(), 5, 7, "iW", 2));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            // a's pixel (x, y) must equal b's pixel (x + 5, y + 7). Where that falls outside b, a
            // must be white, so a's ink must fit.
            const COLORREF moved = (x + 5 < 60 && y + 7 < 30) ? GetPixel(b.Dc(), x + 5, y + 7) : kWhite;
            EXPECT_EQ(GetPixel(a.Dc(), x, y), moved) << x << "," << y;
        }
    }
    EXPECT_GT(InkCount(a.Pixels(60, 30), kWhite), 0);

    // The opaque cell of a proportional "i" shows its advance; a "W" drawn there alone
    // is the W of "iW".
    b.Fill(kRed);
    ASSERT_TRUE(TextOutA(b.Dc(), 0, 0, "i", 1));
    int advance = 0;
    // The opaque cell paints row 0 from x 0, so the first red pixel is the advance of "i".
    while (GetPixel(b.Dc(), advance, 0) != kRed)
        ++advance;
    EXPECT_GT(advance, 0);
    EXPECT_LT(advance, 8);
    b.Fill(kWhite);
    ASSERT_TRUE(TextOutA(b.Dc(), advance, 0, "W", 1));
    // Only from the advance on, where the "W" of "iW" lies.
    for (int y = 0; y < 30; ++y)
        for (int x = advance; x < 60; ++x)
            EXPECT_EQ(GetPixel(b.Dc(), x, y), GetPixel(a.Dc(), x, y)) << x << "," << y;
}

TEST_F(Gdi, ExtentsAndGlyphIndicesMatchTheDrawing)
{
    Surface surface(80, 40);
    for (const char* face : {"IPAPGothic", "@IPAGothic"}) {
        SelectedFont font(surface.Dc(), LogFont(face, -16));
        const TEXTMETRICA tm = Metrics(surface.Dc());
        // The opaque cells of the text end where the extent says.
        for (const char* text : {"i", "iW", "\x95\x5c" "A", "A\x95\x5c\x82\xa0"}) {
            surface.Fill(kRed);
            ASSERT_TRUE(TextOutA(surface.Dc(), 0, 0, text, static_cast<int>(std::strlen(text))));
            int end = 0;
            while (GetPixel(surface.Dc(), end, 0) != kRed)
                ++end;
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32A(surface.Dc(), text, static_cast<int>(std::strlen(text)), &size));
            EXPECT_EQ(size.cx, end) << face << " " << text;
            EXPECT_EQ(size.cy, tm.tmHeight) << face << " " << text;
        }
        WORD indices[3] = {0, 0, 0};
        // The three bytes are two characters, and the count of characters is returned. A missing
        // glyph is marked 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS and reads 0 without it. A byte
        // that does not convert on its own gives GDI_ERROR.
        ASSERT_EQ(GetGlyphIndicesA(surface.Dc(), "A\x95\x5c", 3, indices, GGI_MARK_NONEXISTING_GLYPHS), 2u);
        EXPECT_NE(indices[0], 0);
        EXPECT_NE(indices[1], 0);
        EXPECT_NE(indices[0], indices[1]);
        ASSERT_EQ(GetGlyphIndicesA(surface.Dc(), "\x01", 1, indices, GGI_MARK_NONEXISTING_GLYPHS), 1u);
        EXPECT_EQ(indices[0], 0xFFFF);
        ASSERT_EQ(GetGlyphIndicesA(surface.Dc(), "\x01", 1, indices, 0), 1u);
        EXPECT_EQ(indices[0], 0);
        EXPECT_EQ(GetGlyphIndicesA(surface.Dc(), "\x82", 1, indices, 0), GDI_ERROR);
    }
}

TEST_F(Gdi, BytesThatDoNotConvertDrawNothing)
{
    Surface surface(20, 20);
    SelectedFont font(surface.Dc(), LogFont("IPAGothic", -16));
    surface.Fill(kRed);
    EXPECT_FALSE(TextOutA(surface.Dc(), 0, 0, "A\x82", 2));
    EXPECT_FALSE(TextOutA(surface.Dc(), 0, 0, "\xFD", 1));
    EXPECT_EQ(InkCount(surface.Pixels(20, 20), kRed), 0);
}

TEST_F(Gdi, FontDataIsTheFontFilesBytesByTable)
{
    Surface surface(4, 4);
    SelectedFont font(surface.Dc(), LogFont("IPAGothic", -16));
    // The installed IPAGothic file, read whole to compare against. Table 0 in GetFontData stands
    // for the whole file.
    std::ifstream in("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    std::string bytes(16, '\0');
    EXPECT_EQ(GetFontData(surface.Dc(), 0, 0, nullptr, 0), file.size());
    EXPECT_EQ(GetFontData(surface.Dc(), 0, 0, bytes.data(), 16), 16u);
    EXPECT_EQ(bytes, file.substr(0, 16));

    // 'head', the first letter in the lowest byte: 54 bytes, its magic number at 12.
    constexpr DWORD head = 'h' | 'e' << 8 | 'a' << 16 | static_cast<DWORD>('d') << 24;
    EXPECT_EQ(GetFontData(surface.Dc(), head, 0, nullptr, 0), 54u);
    EXPECT_EQ(GetFontData(surface.Dc(), head, 12, bytes.data(), 4), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "\x5F\x0F\x3C\xF5");
    // A buffer larger than what is left gets the rest; an offset beyond the end, nothing.
    EXPECT_EQ(GetFontData(surface.Dc(), head, 50, bytes.data(), 16), 4u);
    EXPECT_EQ(GetFontData(surface.Dc(), head, 55, bytes.data(), 16), GDI_ERROR);
    constexpr DWORD none = 'x' | 'x' << 8 | 'x' << 16 | static_cast<DWORD>('x') << 24;
    EXPECT_EQ(GetFontData(surface.Dc(), none, 0, nullptr, 0), GDI_ERROR);
}

TEST_F(Gdi, VerticalFacesTurnDoubleByteCharactersCounterClockwise)
{
    constexpr int kSize = 40;
    Surface horizontal(kSize, kSize);
    Surface vertical(kSize, kSize);
    SelectedFont fh(horizontal.Dc(), LogFont("IPAGothic", -16));
    SelectedFont fv(vertical.Dc(), LogFont("@IPAGothic", -16));
    const TEXTMETRICA tmh = Metrics(horizontal.Dc());
    const TEXTMETRICA tmv = Metrics(vertical.Dc());
    EXPECT_EQ(tmv.tmHeight, tmh.tmHeight);
    EXPECT_EQ(tmv.tmMaxCharWidth, tmh.tmMaxCharWidth);
    // The full-width advance at an em of 16.
    const int advance = 16;

    // 表, あ and ｊ (its ink off the cell's middle) have no vertical form: the turned cell
    // is the horizontal cell turned, a point (u, v) of the horizontal cell landing on
    // (v, advance - 1 - u); the turned cell is the cell height wide and the advance high.
    // 「 and ー have vertical forms, so their turned cells differ from the turned
    // horizontal ones.
    struct Case {
        const char* bytes;
        bool hasVerticalForm;
    } const cases[] = {{"\x95\x5c", false}, {"\x82\xa0", false}, {"\x82\x8a", false}, {"\x81\x75", true}, {"\x81\x5b", true}};
    for (const Case& c : cases) {
        horizontal.Fill(kRed);
        vertical.Fill(kRed);
        ASSERT_TRUE(TextOutA(horizontal.Dc(), 0, 0, c.bytes, 2));
        ASSERT_TRUE(TextOutA(vertical.Dc(), 0, 0, c.bytes, 2));
        int differences = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const COLORREF turned = GetPixel(vertical.Dc(), x, y);
                const bool inCell = x < tmh.tmHeight && y < advance;
                // Inverting the mapping: vertical (x, y) comes from horizontal (advance - 1 - y,
                // x). With advance 16, horizontal (0, 0) lands on (0, 15).
                const COLORREF expected = inCell ? GetPixel(horizontal.Dc(), advance - 1 - y, x) : kRed;
                if (!c.hasVerticalForm) {
                    EXPECT_EQ(turned, expected) << c.bytes << " " << x << "," << y;
                }
                // Differences are counted for every case, but only faces with a vertical form must
                // show some.
                differences += turned != expected;
            }
        }
        if (c.hasVerticalForm) {
            EXPECT_GT(differences, 0) << c.bytes;
        }
    }

    // Turned characters stand a cell height apart, so that a run of them, as the font
    // dialog's sample draws it, never overlaps.
    const std::u16string twice = u"表表";
    SIZE extent {};
    ASSERT_TRUE(GetTextExtentPoint32W(vertical.Dc(), twice.data(), 2, &extent));
    // Each turned character advances the cell height: 2 × 17 = 34.
    EXPECT_EQ(extent.cx, 2 * tmv.tmHeight);
    vertical.Fill(kWhite);
    ASSERT_TRUE(TextOutW(vertical.Dc(), 0, 0, twice.data(), 2));
    // The second character's pixels are the first's shifted right by tmHeight.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < tmv.tmHeight; ++x)
            ASSERT_EQ(GetPixel(vertical.Dc(), x + tmv.tmHeight, y), GetPixel(vertical.Dc(), x, y)) << x << "," << y;

    // Single-byte characters are drawn as in the horizontal face.
    horizontal.Fill(kWhite);
    vertical.Fill(kWhite);
    ASSERT_TRUE(TextOutA(horizontal.Dc(), 0, 0, "A@", 2));
    ASSERT_TRUE(TextOutA(vertical.Dc(), 0, 0, "A@", 2));
    EXPECT_EQ(vertical.Pixels(kSize, kSize), horizontal.Pixels(kSize, kSize));
    EXPECT_GT(InkCount(vertical.Pixels(kSize, kSize), kWhite), 0);
}

TEST_F(Gdi, BoldAndItalicAreSimulatedWhereTheFaceHasNone)
{
    Surface regular(40, 30);
    Surface bold(40, 30);
    Surface italic(40, 30);
    LOGFONTA lf = LogFont("IPAGothic", -24);
    SelectedFont fr(regular.Dc(), lf);
    lf.lfWeight = FW_BOLD;
    SelectedFont fb(bold.Dc(), lf);
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 1;
    SelectedFont fi(italic.Dc(), lf);
    for (const Surface* s : {&regular, &bold, &italic}) {
        s->Fill(kWhite);
        ASSERT_TRUE(TextOutA(s->Dc(), 0, 0, "I", 1));
    }
    // Bold must put down more than 1.25 times the ink of regular.
    EXPECT_GT(InkCount(bold.Pixels(40, 30), kWhite), InkCount(regular.Pixels(40, 30), kWhite) * 5 / 4);
    EXPECT_GE(Metrics(bold.Dc()).tmMaxCharWidth, Metrics(regular.Dc()).tmMaxCharWidth);

    // The oblique leans right: its ink's top row starts further right than its bottom row.
    auto firstInk = [](const Surface& s, int y) {
        for (int x = 0; x < 40; ++x)
            if (GetPixel(s.Dc(), x, y) != kWhite)
                return x;
        return -1;
    };
    std::vector<int> rows;
    for (int y = 0; y < 30; ++y)
        if (firstInk(italic, y) >= 0)
            rows.push_back(y);
    ASSERT_GE(rows.size(), 10u);
    // The italic's top ink row must start more than one pixel right of its bottom one.
    EXPECT_GT(firstInk(italic, rows.front()), firstInk(italic, rows.back()) + 1);
    rows.clear();
    for (int y = 0; y < 30; ++y)
        if (firstInk(regular, y) >= 0)
            rows.push_back(y);
    ASSERT_GE(rows.size(), 10u);
    // The regular "I" is upright: the rows one in from its top and its bottom start at the same x.
    EXPECT_EQ(firstInk(regular, rows.front() + 1), firstInk(regular, rows.back() - 1));
}

TEST_F(Gdi, CanvasRealisesItsObjectsOnFirstFetchAndLetsGoOfThemAfter)
{
    Surface surface(8, 8);
    SetTextColor(surface.Dc(), kRed);
    SetBkMode(surface.Dc(), TRANSPARENT);
    HDC dc = surface.Dc();
    {
        TCanvas canvas;
        // Handle throws until a device context is set.
        EXPECT_THROW(canvas.Handle(), Exception);
        canvas.SetHandle(dc);
        canvas.Brush().SetColor(clBlack);
        EXPECT_EQ(canvas.Handle(), dc);
        // Handle sets the text colour to clWindowText, the background colour to the brush colour
        // and the mode to OPAQUE, overriding what the test set on the context.
        EXPECT_EQ(GetTextColor(dc), ColorToRGB(clWindowText));
        EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 0));
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        // Swapping in the system font shows which font the canvas selected; the font then goes
        // back.
        HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(font, canvas.Font().Handle());
        SelectObject(dc, font);

        // A change of colour is realised on the next use.
        canvas.Font().SetColor(static_cast<TColor>(kBlue));
        canvas.Brush().SetColor(static_cast<TColor>(kRed));
        SetBkMode(dc, TRANSPARENT);
        // FillRect realises the brush alone: the background colour and OPAQUE come back, but the
        // text colour waits for the next Handle.
        canvas.FillRect(RECT{0, 0, 4, 8});
        EXPECT_EQ(GetPixel(dc, 3, 7), kRed);
        // The bitmap has not been drawn there, so it is still black.
        EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetBkColor(dc), kRed);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetTextColor(dc), ColorToRGB(clWindowText));
        canvas.Handle();
        EXPECT_EQ(GetTextColor(dc), kBlue);
        EXPECT_EQ(canvas.Pixels(0, 0), kRed);
        // Outside the 8×8 bitmap the canvas reads CLR_INVALID.
        EXPECT_EQ(canvas.Pixels(8, 0), CLR_INVALID);
    }
    // Destroyed: the stock objects are back and the device context lives on.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
}

TEST_F(Gdi, FontHandleFollowsTheFontsProperties)
{
    Surface surface(4, 4);
    TFont font;
    font.SetName("IPAGothic");
    font.SetHeight(-16);
    HGDIOBJ old = SelectObject(surface.Dc(), font.Handle());
    // At -16 the cell is 14 + 3 = 17 pixels high.
    EXPECT_EQ(Metrics(surface.Dc()).tmHeight, 17);
    SelectObject(surface.Dc(), old);
    font.SetSize(24);
    old = SelectObject(surface.Dc(), font.Handle());
    // Size 24 gives height -32, which the copy confirms, and a cell of 28 + 6 = 34.
    EXPECT_EQ(Metrics(surface.Dc()).tmHeight, 34);
    SelectObject(surface.Dc(), old);

    TFont copy(font);
    EXPECT_EQ(copy.Height(), -32);
    // The copy makes its own handle.
    EXPECT_NE(copy.Handle(), font.Handle());
    font.SetStyle(fsUnderline);
    // Underline is refused, as CreateFontIndirectA refuses it, so the handle is null.
    EXPECT_EQ(font.Handle(), nullptr);
}

TEST_F(Gdi, KerningPairsAreThoseTheFaceKernsAmongTheCharactersAskedAbout)
{
    Surface surface(20, 20);
    const std::u16string text = u"VATox";
    const auto pairs = [&](const char* face, LONG height, const std::u16string& among) {
        SelectedFont font(surface.Dc(), LogFont(face, height));
        // char16_t and WCHAR are both 16 bits on Windows, so the text passes as it is.
        return GetKerningPairsAmongW(surface.Dc(), reinterpret_cast<const WCHAR*>(among.data()), static_cast<int>(among.size()));
    };
    const auto amount = [](const std::vector<KERNINGPAIR>& found, char16_t first, char16_t second) {
        for (const KERNINGPAIR& p : found) {
            if (p.wFirst == first && p.wSecond == second)
                return p.iKernAmount;
        }
        // A pair not found counts as 0.
        return 0;
    };
    const std::vector<KERNINGPAIR> small = pairs("DejaVu Sans", -32, text);
    const std::vector<KERNINGPAIR> large = pairs("DejaVu Sans", -64, text);
    for (const auto& [first, second] : {std::pair{u'A', u'V'}, {u'V', u'A'}, {u'T', u'o'}}) {
        EXPECT_LT(amount(small, first, second), 0) << char(first) << char(second);
        // Whole pixels of the same amount in font units: twice the size, twice the pixels.
        EXPECT_NEAR(amount(large, first, second), 2 * amount(small, first, second), 1) << char(first) << char(second);
    }
    // Only pairs with a nonzero amount, and only among the characters asked about, are returned.
    for (const KERNINGPAIR& p : small) {
        EXPECT_NE(p.iKernAmount, 0);
        EXPECT_NE(text.find(static_cast<char16_t>(p.wFirst)), std::u16string::npos);
        EXPECT_NE(text.find(static_cast<char16_t>(p.wSecond)), std::u16string::npos);
    }
    // The pairs come sorted by first character, then by second.
    EXPECT_TRUE(std::is_sorted(small.begin(), small.end(), [](const KERNINGPAIR& a, const KERNINGPAIR& b) {
        return a.wFirst != b.wFirst ? a.wFirst < b.wFirst : a.wSecond < b.wSecond;
    }));
    EXPECT_EQ(amount(pairs("DejaVu Sans", -32, u"AVx"), u'T', u'o'), 0) << "only the characters asked about";
    EXPECT_TRUE(pairs("IPAGothic", -32, text).empty()) << "a face without kerning";
    // In an "@" face a character that code page 932 cannot hold, beyond Latin-1, is
    // drawn turned, so its pairs go; the upright ones keep theirs.
    EXPECT_LT(amount(pairs("DejaVu Sans", -32, u"A\u0164"), u'A', u'\u0164'), 0);
    const std::vector<KERNINGPAIR> vertical = pairs("@DejaVu Sans", -32, u"AV\u0164");
    EXPECT_LT(amount(vertical, u'A', u'V'), 0);
    EXPECT_EQ(amount(vertical, u'A', u'\u0164'), 0);
    // A lone high surrogate is not UTF-16 and gives no pairs.
    EXPECT_TRUE(pairs("DejaVu Sans", -32, std::u16string(1, u'\xD800')).empty()) << "not UTF-16";
}
