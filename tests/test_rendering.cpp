// How glyphs are rasterised: the rendering rules, the pixels and metrics they give with
// the installed fonts, the expected files, and inkcast-export's --antialias and --render.

#include "CodePage.h"
#include "ExportRun.h"
#include "FontCatalog.h"
#include "Gdi.h"
#include "ImageFiles.h"
#include "RealizedFont.h"
#include "RenderRules.h"

#include FT_GASP_H

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The IPA fonts' gasp table: up to 8 ppem grey and unhinted, 9 to 16 hinted and
// bi-level, 17 and up hinted and grey.
constexpr int kGaspSmall = FT_GASP_DO_GRAY;
// Each constant is the gasp flag set of one band of the IPA fonts' table. The rule cases below
// pair each one with an em inside its band: 8 with the small band, 12 with the middle band, 32
// with the large band. The band edges themselves are tested through real fonts further down.
constexpr int kGaspMiddle = FT_GASP_DO_GRIDFIT;
constexpr int kGaspLarge = FT_GASP_DO_GRIDFIT | FT_GASP_DO_GRAY;

// Fields go in FaceTraits' aggregate order. With the defaults it describes an upright, regular
// face that carries no bitmap strike.
FaceTraits Traits(FaceTraits::Outlines outlines, int gasp, bool strike = false, bool bold = false, bool italic = false)
{
    return FaceTraits{outlines, gasp, strike, bold, italic};
}

// Defaults to automatic smoothing, weight 400 and upright. `desktop` keeps RenderRequest's
// default, which the GDI rule cases expect to yield GDI's rules (interpreter 35) rather than the
// desktop's (40).
RenderRequest Request(Smoothing smoothing = Smoothing::Auto, int weight = 400, bool italic = false)
{
    RenderRequest r;
    r.smoothing = smoothing;
    r.weight = weight;
    r.italic = italic;
    return r;
}

/// The coverage values a glyph uses, 0 left out.
std::set<int> Inks(const GlyphImage& image)
{
    // A set, so each level counts once however many pixels use it. A bi-level glyph gives exactly
    // {255}.
    std::set<int> inks;
    for (std::uint8_t c : image.coverage)
        if (c != 0)
            inks.insert(c);
    return inks;
}

/// Whether some ink lies in the rows of the glyph's cell, the rows its file holds.
bool InkInCell(const GlyphImage& image)
{
    // `j` counts rows of the bitmap, and `top + j` is that row's place in the cell. Rows outside 0
    // to cellHeight - 1 skip the inner loop. For example, with top -2 and cellHeight 12, bitmap
    // rows 0 and 1 are ignored and row 2 is cell row 0.
    for (int j = 0; j < image.height; ++j) {
        const int row = image.top + j;
        for (int i = 0; row >= 0 && row < image.cellHeight && i < image.width; ++i)
            if (image.coverage[static_cast<std::size_t>(j * image.width + i)] != 0)
                return true;
    }
    return false;
}

/// The greys of GDI's 17 levels.
std::set<int> GdiGreys()
{
    // Starts at level 1, so level 0 (no ink) is left out, just as Inks drops 0. That leaves the 16
    // inked greys a GDI glyph may use.
    std::set<int> greys;
    for (int level = 1; level < kGdiGreyLevels; ++level)
        greys.insert(GdiGrey(level));
    return greys;
}

// Callers pass `-pixels`. In LOGFONT a negative height asks for the character (em) height rather
// than the cell height. The result may be null, so each caller asserts on it before use.
std::unique_ptr<RealizedFont> Realize(const std::string& face, int height, BYTE quality = DEFAULT_QUALITY, int weight = 400)
{
    FontRequest request;
    request.faceName = face;
    request.height = height;
    request.weight = weight;
    request.charset = SHIFTJIS_CHARSET;
    request.quality = quality;
    return RealizedFont::Realize(request);
}

/// The tests' premise: fontconfig reads the project's own configuration.
class Rendering : public ::testing::Test {
protected:
    // Code page 932 makes the Shift-JIS lists and SHIFTJIS_CHARSET requests decode as Japanese. An
    // ASSERT failing here stops the test before any font is matched under some other
    // configuration.
    void SetUp() override
    {
        SetAnsiCodePage(932);
        const char* config = std::getenv("FONTCONFIG_FILE");
        ASSERT_TRUE(config != nullptr && fs::exists(config)) << "run through ctest, which sets FONTCONFIG_FILE to tests/fontconfig/fonts.conf.in";
    }
};

} // namespace

TEST(RenderRules, GdiRulesFollowTheGaspTableAndTheRequest)
{
    using O = FaceTraits::Outlines;
    // hinted, grey and strikes are the expected outcome: hinting on, grey rather than mono
    // rendering, and embedded bitmaps allowed.
    struct Case {
        const char* what;
        FaceTraits traits;
        int em;
        RenderRequest request;
        bool hinted, grey, strikes;
    };
    const Case cases[] = {
        {"up to 8 ppem: grey, unhinted", Traits(O::TrueType, kGaspSmall), 8, Request(), false, true, true},
        {"9 to 16 ppem: hinted, bi-level", Traits(O::TrueType, kGaspMiddle), 12, Request(), true, false, true},
        {"17 ppem up: hinted, grey", Traits(O::TrueType, kGaspLarge), 32, Request(), true, true, true},
        {"no gasp table: hinted, grey", Traits(O::TrueType, FT_GASP_NO_TABLE), 12, Request(), true, true, true},
        {"gasp asks for neither", Traits(O::TrueType, 0), 3000, Request(), false, false, true},
        {"antialias off: bi-level at a grey size", Traits(O::TrueType, kGaspLarge), 32, Request(Smoothing::Off), true, false, true},
        {"antialias on: grey at a bi-level size", Traits(O::TrueType, kGaspMiddle), 12, Request(Smoothing::On), true, true, true},
        {"TrueType without instructions: unhinted", Traits(O::TrueTypeWithoutInstructions, kGaspLarge), 32, Request(), false, true, true},
        {"CFF outlines: their own hints", Traits(O::Other, kGaspMiddle), 12, Request(), true, false, true},
        {"CFF without gasp", Traits(O::Other, FT_GASP_NO_TABLE), 12, Request(), true, true, true},
        {"a strike at the size is used", Traits(O::TrueType, kGaspMiddle, true), 12, Request(), true, false, true},
        {"simulated italic draws the outline", Traits(O::TrueType, kGaspMiddle, true), 12, Request(Smoothing::Auto, 400, true), true, false, false},
    };
    for (const Case& c : cases) {
        const RenderSettings s = SettingsFor(c.traits, c.em, c.request);
        // The TrueType interpreter version is 35 under GDI's rules in every case. The desktop
        // rules further down expect 40.
        EXPECT_EQ(s.interpreter, 35u) << c.what;
        EXPECT_EQ((s.loadFlags & FT_LOAD_NO_HINTING) == 0, c.hinted) << c.what;
        // Under GDI's rules FreeType's auto-hinter is never used. The face's own instructions
        // hint, or nothing does.
        EXPECT_NE(s.loadFlags & FT_LOAD_NO_AUTOHINT, 0) << c.what;
        EXPECT_EQ(s.loadFlags & FT_LOAD_FORCE_AUTOHINT, 0) << c.what;
        // FT_LOAD_TARGET_MODE reads the render mode packed into the load flags. It must agree with
        // renderMode, so hinting aims at the same grey or mono output that is rasterised.
        EXPECT_EQ(FT_LOAD_TARGET_MODE(s.loadFlags), c.grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) << c.what;
        EXPECT_EQ(s.renderMode, c.grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) << c.what;
        // Strikes stay allowed in every row except simulated italic, which sets FT_LOAD_NO_BITMAP
        // so there is an outline to shear.
        EXPECT_EQ((s.loadFlags & FT_LOAD_NO_BITMAP) == 0, c.strikes) << c.what;
        EXPECT_EQ(s.greyLevels, 17) << c.what;
        // GDI's rules quantise to 17 levels and redraw glyphs whose hinting lost all ink. The
        // desktop cases expect 256 levels and no mending.
        EXPECT_TRUE(s.mendLostInk) << c.what;
    }
}

TEST(RenderRules, BoldAndItalicAreSimulatedOnlyWhereTheFaceLacksThem)
{
    using O = FaceTraits::Outlines;
    struct Case {
        const char* what;
        bool faceBold, faceItalic;
        int weight;
        bool italic;
        bool emboldened, slanted;
    } const cases[] = {
        {"regular", false, false, 400, false, false, false},   {"semibold asked of a regular face", false, false, 600, false, true, false},
        {"medium is not bold", false, false, 500, false, false, false}, {"bold face", true, false, 700, false, false, false},
        {"italic asked of an upright face", false, false, 400, true, false, true}, {"italic face", false, true, 400, true, false, false},
        {"both", false, false, 700, true, true, true},
    };
    for (const Case& c : cases) {
        // Em 48 with a large-band gasp, so only the face's style and the request's weight and
        // italic decide the outcome. Going by the cases, weight 600 is emboldened and 500 is not.
        // A face already bold or italic is never simulated.
        const RenderSettings s = SettingsFor(Traits(O::TrueType, kGaspLarge, false, c.faceBold, c.faceItalic), 48, Request(Smoothing::Auto, c.weight, c.italic));
        EXPECT_EQ(s.embolden == Emboldening::Gdi, c.emboldened) << c.what;
        // The outline grows by an em height ÷ 24 (2 pixels at 48), the metrics by a pixel.
        EXPECT_EQ(s.emboldenStrength, c.emboldened ? 2 * 64 : 0) << c.what;
        // metricsGain is the one pixel that simulated bold adds to the advance and widths; compare
        // tmMaxCharWidth 17 to 18 and tmAveCharWidth 6 to 7 at 12 px further down.
        EXPECT_EQ(s.metricsGain, c.emboldened ? 1 : 0) << c.what;
        ASSERT_EQ(s.slant.has_value(), c.slanted) << c.what;
        if (c.slanted) {
            // The slant matrix is in 16.16 fixed point. xx and yy of 0x10000 are 1.0, and xy of
            // 0x4000 is 0.25, so each pixel of height moves the outline a quarter pixel across and
            // y is left alone.
            EXPECT_EQ(s.slant->xx, 0x10000) << c.what;
            EXPECT_EQ(s.slant->xy, 0x4000) << c.what;
            EXPECT_EQ(s.slant->yx, 0) << c.what;
            EXPECT_EQ(s.slant->yy, 0x10000) << c.what;
        }
    }
}

TEST(RenderRules, TheDesktopsLookFollowsFontconfigsSettings)
{
    struct Case {
        const char* what;
        DesktopChoice choice;
        FT_Int32 target;
        bool hinted, autohint, strikes, grey;
    };
    // Four desktop choices. "mono" is "slight" with antialiasing off. "none" turns hinting off.
    // "autohint" forces the auto-hinter and refuses embedded bitmaps.
    DesktopChoice slight;
    slight.hintStyle = HintStyle::Slight;
    DesktopChoice mono = slight;
    mono.antialias = false;
    DesktopChoice none;
    none.hintStyle = HintStyle::None;
    DesktopChoice autohint;
    autohint.autohint = true;
    autohint.embeddedBitmap = false;
    const Case cases[] = {
        {"Debian's default: grey, slight hinting", slight, FT_LOAD_TARGET_LIGHT, true, false, true, true},
        {"antialias off", mono, FT_LOAD_TARGET_MONO, true, false, true, false},
        {"hint style none", none, 0, false, false, true, true},
        {"auto-hinter, no embedded bitmaps", autohint, FT_LOAD_TARGET_NORMAL, true, true, false, true},
    };
    for (const Case& c : cases) {
        RenderRequest request;
        request.desktop = c.choice;
        const RenderSettings s = SettingsFor(Traits(FaceTraits::Outlines::TrueType, kGaspMiddle), 12, request);
        EXPECT_EQ(s.interpreter, 40u) << c.what;
        if (c.hinted) {
            // 0xF << 16 masks the four bits FT_LOAD_TARGET_ packs the target into. The target is
            // checked only when hinting is on; unhinted it has no effect.
            EXPECT_EQ(s.loadFlags & (0xF << 16), c.target) << c.what;
        }
        EXPECT_EQ((s.loadFlags & FT_LOAD_NO_HINTING) == 0, c.hinted) << c.what;
        EXPECT_EQ((s.loadFlags & FT_LOAD_FORCE_AUTOHINT) != 0, c.autohint) << c.what;
        EXPECT_EQ((s.loadFlags & FT_LOAD_NO_BITMAP) == 0, c.strikes) << c.what;
        EXPECT_EQ(s.renderMode, c.grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) << c.what;
        // The desktop keeps FreeType's 256 coverage levels and never redraws lost ink, so a thin
        // stroke may vanish there.
        EXPECT_EQ(s.greyLevels, 256) << c.what;
        EXPECT_FALSE(s.mendLostInk) << c.what;
    }
}

TEST(RenderRules, GreyHasGdisSeventeenLevels)
{
    const std::vector<int> greys{0, 16, 32, 48, 64, 80, 96, 112, 128, 143, 159, 175, 191, 207, 223, 239, 255};
    // Levels step by 16 up to 128, then run 143, 159 and so on up to 255.
    for (int level = 0; level < kGdiGreyLevels; ++level)
        EXPECT_EQ(GdiGrey(level), greys[static_cast<std::size_t>(level)]) << level;
    struct Case {
        int coverage, level;
    } const cases[] = {{0, 0}, {15, 0}, {16, 1}, {127, 8}, {128, 8}, {240, 15}, {241, 16}, {255, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(GdiLevel(c.coverage), c.level) << c.coverage;
}

TEST_F(Rendering, ThinStrokesHaveInkAtEverySize)
{
    // ￣ (its top on the font's Windows ascent) and _ lose all their ink to the IPA fonts'
    // own instructions at some sizes; they are drawn again unhinted and, where needed,
    // moved onto the cell's edge.
    for (const char* face : {"IPAGothic", "IPAMincho"}) {
        for (int pixels = 6; pixels <= 48; ++pixels) {
            // Every pixel size from 6 to 48 in both faces, so each gasp band and each size where
            // the instructions drop the bar is covered.
            const auto font = Realize(face, -pixels);
            ASSERT_NE(font, nullptr) << face;
            for (char32_t c : {U'\uFFE3', U'_'}) {
                GlyphImage image;
                // The second argument is the vertical flag; both glyphs are drawn horizontally
                // here.
                ASSERT_TRUE(font->RenderCharacter(c, false, image));
                EXPECT_TRUE(InkInCell(image)) << face << " " << pixels << " px U+" << std::hex << static_cast<unsigned>(c);
            }
        }
    }
    // Where the hinted bar lies wholly above the cell, the unhinted one does too and is
    // moved down onto the cell's top row, no further.
    for (int pixels : {9, 10, 13, 14, 15, 16}) {
        GlyphImage image;
        ASSERT_TRUE(Realize("IPAGothic", -pixels)->RenderCharacter(U'\uFFE3', false, image));
        // `first` starts at `height`, meaning no inked row. The outer loop stops as soon as a row
        // with ink sets it.
        int first = image.height;
        for (int j = 0; j < image.height && first == image.height; ++j)
            for (int i = 0; i < image.width; ++i)
                if (image.coverage[static_cast<std::size_t>(j * image.width + i)] != 0)
                    first = j;
        // The first inked row lies exactly on cell row 0. If the glyph had no ink, top + height
        // would have to be 0 for this to pass.
        EXPECT_EQ(image.top + first, 0) << pixels;
    }
}

TEST_F(Rendering, TheGaspTableMakesSmallGlyphsBiLevelAndLargeOnesGrey)
{
    const char32_t characters[] = {U'あ', U'A', U'g', U'漢', U'\uFFE3', U'_', U'@'};
    struct Case {
        const char* face;
        int pixels;
        BYTE quality;
        bool grey;
    } const cases[] = {
        {"IPAGothic", 12, DEFAULT_QUALITY, false},   {"IPAGothic", 16, DEFAULT_QUALITY, false},
        {"IPAMincho", 12, DEFAULT_QUALITY, false},   {"IPAGothic", 8, DEFAULT_QUALITY, true},
        {"IPAGothic", 17, DEFAULT_QUALITY, true},    {"IPAGothic", 32, DEFAULT_QUALITY, true},
        {"@IPAGothic", 12, DEFAULT_QUALITY, false},  {"IPAGothic", 32, NONANTIALIASED_QUALITY, false},
        {"IPAGothic", 12, ANTIALIASED_QUALITY, true},
    };
    const std::set<int> greys = GdiGreys();
    for (const Case& c : cases) {
        const auto font = Realize(c.face, -c.pixels, c.quality);
        ASSERT_NE(font, nullptr);
        std::set<int> inks;
        for (char32_t ch : characters) {
            GlyphImage image;
            // IsVertical makes the "@" face draw its vertical forms, so that row is tested as it
            // is exported.
            ASSERT_TRUE(font->RenderCharacter(ch, font->IsVertical(), image));
            const std::set<int> used = Inks(image);
            inks.insert(used.begin(), used.end());
        }
        const std::string what = std::string(c.face) + " " + std::to_string(c.pixels) + " px, quality " + std::to_string(c.quality);
        // std::includes needs sorted ranges, which sets are. Every ink used must be one of GDI's
        // greys, even at the grey sizes.
        EXPECT_TRUE(std::includes(greys.begin(), greys.end(), inks.begin(), inks.end())) << what;
        if (c.grey) {
            // More than four distinct levels counts as grey. A bi-level glyph has exactly one.
            EXPECT_GT(inks.size(), 4u) << what;
        } else {
            EXPECT_EQ(inks, std::set<int>{255}) << what;
        }
    }
}

TEST_F(Rendering, MaxCharWidthIsTheWidestInkTheFaceCanHave)
{
    // tmMaxCharWidth is the face's bounding box width (head xMax - xMin) scaled and
    // rounded, as GDI reports it for TrueType faces; simulated bold adds a pixel to it and
    // to tmAveCharWidth.
    struct Case {
        const char* face;
        LONG height, weight;
        LONG maxWidth, aveWidth;
    } const cases[] = {
        {"IPAGothic", -12, FW_NORMAL, 17, 6},         // (2048 - -932) × 12 ÷ 2048 = 17.46
        {"IPAGothic", -267, FW_NORMAL, 389, 134},     // 388.51; tmAveCharWidth 1024 × 267 ÷ 2048 = 133.5
        {"IPAGothic", -12, FW_BOLD, 18, 7},           // simulated bold
        {"IPAMincho", -12, FW_NORMAL, 17, 6},         // (2048 - -870) × 12 ÷ 2048 = 17.1
        {"DejaVu Sans Mono", -12, FW_NORMAL, 15, 7},  // (1470 - -1144) × 12 ÷ 2048 = 15.3, wider than any advance
        {"DejaVu Sans", -12, FW_NORMAL, 34, 6},       // (3673 - -2090) × 12 ÷ 2048 = 33.8
    };
    // A memory DC is enough for GetTextMetricsA, which draws nothing.
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        LOGFONTA lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = c.weight;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // lfFaceName was zeroed by `{}` and at most LF_FACESIZE - 1 bytes are copied, so the name
        // always keeps its terminator.
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm)) << c.face;
        EXPECT_EQ(tm.tmMaxCharWidth, c.maxWidth) << c.face << " " << c.height << " " << c.weight;
        EXPECT_EQ(tm.tmAveCharWidth, c.aveWidth) << c.face << " " << c.height << " " << c.weight;
        // The previous font is selected back before DeleteObject, so the font is no longer in the
        // DC when it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

namespace {

/// The tests' own font (tests/data/fonts/make-strike-font) for the rules no installed font
/// shows: it has no gasp table and carries a bitmap strike at 12 pixels per em for "A",
/// a checkerboard where the outline is a square. "B" is a triangle, outline only.
class StrikeFont : public Rendering {
protected:
    static constexpr const char* kFace = "Inkcast Strike Test";

    // Rendering's checks run first. The font file is then added to the current fontconfig
    // configuration's application fonts, so kFace can be matched by name.
    void SetUp() override
    {
        Rendering::SetUp();
        const std::string file = std::string(INKCAST_TEST_DATA) + "/fonts/InkcastStrike.ttf";
        ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));
    }

    // Uses ANSI_CHARSET, unlike Realize's Shift-JIS, and a pixel em height. If realising fails,
    // the test fails and an empty image is returned.
    static GlyphImage Draw(char32_t c, int pixels, int weight = 400, bool italic = false)
    {
        FontRequest request;
        request.faceName = kFace;
        request.height = -pixels;
        request.weight = weight;
        request.italic = italic;
        request.charset = ANSI_CHARSET;
        const auto font = RealizedFont::Realize(request);
        GlyphImage image;
        // The check on the file name makes sure a same-named request did not fall back to another
        // installed face.
        EXPECT_TRUE(font != nullptr && fs::path(font->FilePath()).filename() == "InkcastStrike.ttf");
        if (font != nullptr) {
            EXPECT_TRUE(font->RenderCharacter(c, false, image));
        }
        return image;
    }

    /// Whether `image` is the strike's checkerboard, 8 × 8 pixels.
    static bool IsCheckerboard(const GlyphImage& image)
    {
        // A checkerboard is ink (255) where x + y is even and blank where it is odd. For example,
        // (0, 0) and (1, 1) are ink and (1, 0) is not. Any size other than 8 × 8 fails.
        if (image.width != 8 || image.height != 8)
            return false;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (image.coverage[static_cast<std::size_t>(y * 8 + x)] != (((x + y) % 2 == 0) ? 255 : 0))
                    return false;
        return true;
    }
};

} // namespace

TEST_F(StrikeFont, EmbeddedBitmapsAreUsedAtTheSizesTheFaceCarriesThem)
{
    EXPECT_TRUE(IsCheckerboard(Draw(U'A', 12)));
    // Its top row 8 pixels above the baseline, which lies 9 pixels down the cell (800 of
    // 1024 units of ascent at 12 pixels).
    EXPECT_EQ(Draw(U'A', 12).top, 1);
    // One pixel either side of 12 has no strike, so the square outline is drawn instead.
    EXPECT_FALSE(IsCheckerboard(Draw(U'A', 13)));
    EXPECT_FALSE(IsCheckerboard(Draw(U'A', 11)));
    // Simulated italic cannot shear a strike: the outline is drawn. Simulated bold
    // widens the strike by a pixel, still bi-level.
    EXPECT_FALSE(IsCheckerboard(Draw(U'A', 12, 400, true)));
    const GlyphImage bold = Draw(U'A', 12, 700);
    // Simulated bold widens the strike from 8 to 9 pixels. Inks then shows it stays bi-level.
    EXPECT_EQ(bold.width, 9);
    EXPECT_EQ(Inks(bold), std::set<int>{255});
}

TEST_F(StrikeFont, AFaceWithoutAGaspTableIsGreyAtEverySize)
{
    const std::set<int> greys = GdiGreys();
    for (int pixels : {8, 12, 16, 32}) {
        // "B" has no strike and the face has no gasp table, so each size should come out grey.
        // Three or more levels rule out a bi-level glyph.
        const std::set<int> inks = Inks(Draw(U'B', pixels));
        EXPECT_TRUE(std::includes(greys.begin(), greys.end(), inks.begin(), inks.end())) << pixels;
        EXPECT_GT(inks.size(), 2u) << pixels;
    }
}

TEST(FontCatalog, AFaceNameIsResolvedAnewOnceAPrivateFontIsAdded)
{
    // A name resolved before its font was added, as --fallback FILE after -f NAME does.
    const FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    // The process is shared with the StrikeFont tests, which add this same file. Once any
    // application font exists, the "not found before" check below could not hold.
    if (added != nullptr && added->nfont > 0)
        GTEST_SKIP() << "a private font was added before this test in this process";
    const char* face = "Inkcast Strike Test";
    // Before the file is added, the name matches nothing. The catalog is built anew on each call
    // and is not kept.
    EXPECT_EQ(FontCatalog::Matching(face).Find(face), nullptr);
    std::string error;
    // AddPrivateFontFile returns the face's family name, or empty with `error` set.
    ASSERT_EQ(AddPrivateFontFile(std::string(INKCAST_TEST_DATA) + "/fonts/InkcastStrike.ttf", 0, error), face) << error;
    EXPECT_NE(FontCatalog::Matching(face).Find(face), nullptr);
    // Resolving by name, regular weight, upright, ANSI and 12 px must now reach the added file.
    const std::optional<FaceFile> file = ResolveFaceFile(face, 400, false, ANSI_CHARSET, 12);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(fs::path(file->path).filename(), "InkcastStrike.ttf");
}

TEST(FontCatalog, AFaceIsALegacyFamilyAndItsFontIsChosenByWeightAndItalicAlone)
{
    // Families with members of other widths or weights: DejaVu's Condensed and Light
    // files carry the typographic family (name ID 16) of the others, and a legacy family
    // (name ID 1) of their own; so does the tests' own condensed font, which is bold.
    for (const char* file : {"InkcastWidth.ttf", "InkcastWidthCondensedBold.ttf"}) {
        std::string error;
        // Each file must load before the cases can resolve names in these families.
        ASSERT_TRUE(AddPrivateFontFile(std::string(INKCAST_TEST_DATA) + "/fonts/" + file, 0, error)) << error;
    }
    std::string error;
    // Adding a file already added again still reports its legacy family name, the Condensed one,
    // not the typographic family.
    EXPECT_EQ(AddPrivateFontFile(std::string(INKCAST_TEST_DATA) + "/fonts/InkcastWidthCondensedBold.ttf", 0, error),
              "Inkcast Width Test Condensed");

    struct Case {
        const char* name;
        int weight;
        bool italic;
        const char* logFontName; // UTF-8
        const char* file;        // the font file, links followed
    };
    const Case cases[] = {
        {"DejaVu Serif", FW_NORMAL, false, "DejaVu Serif", "DejaVuSerif.ttf"},
        {"DejaVu Serif", FW_BOLD, false, "DejaVu Serif", "DejaVuSerif-Bold.ttf"},
        {"DejaVu Serif", FW_NORMAL, true, "DejaVu Serif", "DejaVuSerif-Italic.ttf"},
        {"DejaVu Serif", 900, true, "DejaVu Serif", "DejaVuSerif-BoldItalic.ttf"},
        {"dejavu serif condensed", FW_NORMAL, false, "DejaVu Serif Condensed", "DejaVuSerifCondensed.ttf"},
        {"DejaVu Serif Condensed", FW_BOLD, false, "DejaVu Serif Condensed", "DejaVuSerifCondensed-Bold.ttf"},
        {"DejaVu Serif Condensed", FW_BOLD, true, "DejaVu Serif Condensed", "DejaVuSerifCondensed-BoldItalic.ttf"},
        {"DejaVu Sans", FW_NORMAL, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"DejaVu Sans", 200, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"DejaVu Sans", FW_BOLD, true, "DejaVu Sans", "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Sans Condensed", FW_NORMAL, false, "DejaVu Sans Condensed", "DejaVuSansCondensed.ttf"},
        {"DejaVu Sans Condensed", FW_NORMAL, true, "DejaVu Sans Condensed", "DejaVuSansCondensed-Oblique.ttf"},
        {"DejaVu Sans Light", FW_NORMAL, false, "DejaVu Sans Light", "DejaVuSans-ExtraLight.ttf"},
        {"DejaVu Sans Light", FW_BOLD, false, "DejaVu Sans Light", "DejaVuSans-ExtraLight.ttf"},
        {"DejaVu Sans Mono", FW_NORMAL, false, "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {"DejaVu Sans Mono", 600, false, "DejaVu Sans Mono", "DejaVuSansMono-Bold.ttf"},
        {"DejaVu Sans Mono", 500, true, "DejaVu Sans Mono", "DejaVuSansMono-Oblique.ttf"},
        {"IPAGothic", FW_NORMAL, false, "IPAゴシック", "ipag.ttf"},
        {"IPAゴシック", FW_BOLD, true, "IPAゴシック", "ipag.ttf"},
        {"ipapgothic", FW_NORMAL, false, "IPA Pゴシック", "ipagp.ttf"},
        {"IPA明朝", FW_NORMAL, false, "IPA明朝", "ipam.ttf"},
        {"IPAPMincho", FW_BOLD, false, "IPA P明朝", "ipamp.ttf"},
        {"Inkcast Width Test", FW_NORMAL, false, "Inkcast Width Test", "InkcastWidth.ttf"},
        {"Inkcast Width Test", FW_BOLD, false, "Inkcast Width Test", "InkcastWidth.ttf"},
        {"Inkcast Width Test Condensed", FW_NORMAL, false, "Inkcast Width Test Condensed", "InkcastWidthCondensedBold.ttf"},
    };
    for (const Case& c : cases) {
        // The user's spelling, in any case, Latin or Japanese, maps to the name a LOGFONT would
        // carry. That name is in the ANSI code page (932 here), so it is converted to UTF-8 before
        // comparing.
        const std::optional<std::string> logFontName = LogFontFaceName(c.name);
        ASSERT_TRUE(logFontName.has_value()) << c.name;
        EXPECT_EQ(AnsiToUtf8(*logFontName), c.logFontName) << c.name;
        const std::optional<std::string> face = AnsiToUtf8(*logFontName);
        // The file is chosen by weight and italic within that legacy family. A family with a
        // single file, such as DejaVu Sans Light or IPAGothic, returns it whatever is asked.
        const std::optional<FaceFile> file = ResolveFaceFile(face.value_or(""), c.weight, c.italic, ANSI_CHARSET, 16);
        ASSERT_TRUE(file.has_value()) << c.name;
        // fs::canonical follows links, so the installed file's own name is compared.
        EXPECT_EQ(fs::canonical(file->path).filename(), c.file) << c.name << " " << c.weight << (c.italic ? " italic" : "");
    }

    // The font dialog and --list-fonts list each legacy family once, under its own name.
    const std::vector<std::string> listed = FontCatalog::Installed().ListedNames();
    // Typographic siblings such as Condensed and Light are listed under their legacy names, each
    // exactly once, not merged into their typographic family.
    for (const char* name : {"DejaVu Serif", "DejaVu Serif Condensed", "DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Sans Light",
                             "DejaVu Sans Mono", "Inkcast Width Test", "Inkcast Width Test Condensed"})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;
}

TEST(CreateFont, QualitiesThatAreNotSupportedAreRefused)
{
    LOGFONTA lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    // The four qualities expected to be accepted each give a font, which is deleted straight away.
    for (BYTE quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, DESKTOP_QUALITY}) {
        lf.lfQuality = quality;
        HFONT font = CreateFontIndirectA(&lf);
        EXPECT_NE(font, nullptr) << static_cast<int>(quality);
        DeleteObject(font);
    }
    for (BYTE quality : {1, 2, 5, 6}) { // draft, proof and the two ClearType qualities
        lf.lfQuality = quality;
        EXPECT_EQ(CreateFontIndirectA(&lf), nullptr) << static_cast<int>(quality);
    }
}

namespace {

/// The lists the expected files are made from, in code page 932, one character a line.
struct FileCase {
    const char* folder;
    const char* options;
    const char* list;
};

// The lists are Shift-JIS bytes, which Rendering's code page 932 decodes. Each folder under tests'
// rendering data holds the expected output of one row.
const FileCase kFileCases[] = {
    // あ, A, g, ￣, _: hinted by the font's instructions, bi-level.
    {"IPAGothic-12px", "-f IPAGothic --pixels 12", "\x82\xA0\nA\ng\n\x81\x50\n_\n"},
    // 漢: hinted, GDI's grey.
    {"IPAGothic-32px", "-f IPAGothic --pixels 32", "\x8A\xBF\n"},
    // 「, ー (vertical forms, turned), _ (as in the horizontal face): the crop is
    // tmMaxCharWidth high.
    {"IPAGothic-vertical-12px", "-f @IPAGothic --pixels 12", "\x81\x75\n\x81\x5B\n_\n"},
    // あ, A: simulated bold.
    {"IPAGothic-16px-bold", "-f IPAGothic --pixels 16 --bold", "\x82\xA0\nA\n"},
    // 漢 at 200 points: the cell is taller and wider than the surface that clips it.
    {"IPAGothic-200pt", "-f IPAGothic --size 200", "\x8A\xBF\n"},
};

/// Whether the expected files are to be written anew (scripts/regenerate-expected).
bool Regenerating() { return std::getenv("INKCAST_REGENERATE") != nullptr; }

} // namespace

TEST_F(Rendering, ExportedFilesMatchTheExpectedFilesByteForByte)
{
    const fs::path expectedRoot = fs::path(INKCAST_TEST_DATA) / "rendering";
    for (const FileCase& c : kFileCases) {
        TempDir dir;
        WriteBytes(dir / "list.txt", c.list);
        fs::create_directory(dir / "out");
        // -q with -o writes every glyph's file into "out", which is then compared as a whole.
        const ExportResult r = Export(std::string("-q ") + c.options + " -o " + Q(dir / "out") + " " + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << c.folder << r.err;
        const auto files = FilesIn(dir / "out");
        const fs::path expected = expectedRoot / c.folder;
        // Regeneration replaces the expected folder wholesale, so files no longer written
        // disappear. The comparison is then skipped for that row.
        if (Regenerating()) {
            fs::remove_all(expected);
            fs::create_directories(expected);
            for (const auto& [name, bytes] : files)
                WriteBytes((expected / name).string(), bytes);
            continue;
        }
        ASSERT_TRUE(fs::is_directory(expected)) << expected;
        const auto wanted = FilesIn(expected);
        // Comparing counts as well as names makes extra written files fail, not only missing or
        // changed ones.
        EXPECT_EQ(files.size(), wanted.size()) << c.folder;
        for (const auto& [name, bytes] : wanted) {
            const auto found = files.find(name);
            ASSERT_NE(found, files.end()) << c.folder << "/" << name << " was not written";
            EXPECT_TRUE(found->second == bytes) << c.folder << "/" << name
                                                << " differs from the expected file; scripts/regenerate-expected shows the change";
        }
    }
    // A run that rewrote the files compared nothing, so it is reported as skipped rather than
    // passed.
    if (Regenerating())
        GTEST_SKIP() << "expected files written to " << expectedRoot;
}

TEST_F(Rendering, TheDesktopsSettingsDoNotChangeTheFiles)
{
    // A user configuration that asks for everything GDI does not do: no antialiasing,
    // full hinting by the auto-hinter, no embedded bitmaps, emboldening and a slant.
    TempDir dir;
    // The user configuration first includes the project's own, then overrides each property at
    // match target "font", where the rendering settings are read.
    WriteBytes(dir / "fonts.conf", std::string("<?xml version=\"1.0\"?>\n<fontconfig>\n  <include>") + std::getenv("FONTCONFIG_FILE")
                                       + "</include>\n  <match target=\"font\">\n"
                                         "    <edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>\n"
                                         "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit>\n"
                                         "    <edit name=\"autohint\" mode=\"assign\"><bool>true</bool></edit>\n"
                                         "    <edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>\n"
                                         "    <edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>\n"
                                         "    <edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name>"
                                         "<matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>"
                                         "</times></edit>\n  </match>\n</fontconfig>\n");
    WriteBytes(dir / "list.txt", "\x82\xA0\nA\ng\n\x8A\xBF\n\x81\x50\n");
    // Passed as the run's environment, so only those runs see the user configuration.
    const std::string user = "FONTCONFIG_FILE=" + Q(dir / "fonts.conf");
    for (const char* size : {"--pixels 12", "--pixels 32"}) {
        std::map<std::string, std::map<std::string, std::string>> files;
        for (const std::string render : {"gdi", "desktop"}) {
            for (const std::string& environment : {std::string(), user}) {
                // The key is the render mode, with " user" added for runs under the user
                // configuration.
                const std::string key = render + (environment.empty() ? "" : " user");
                fs::create_directory(dir / key);
                const ExportResult r = Export(std::string("-q -f IPAGothic ") + size + " --render " + render + " -o " + Q(dir / key) + " "
                                                  + Q(dir / "list.txt"),
                                              environment);
                ASSERT_EQ(r.status, 0) << key << r.err;
                files[key] = FilesIn(dir / key);
            }
        }
        // GDI's rules lose no glyph (the desktop's hinting may lose ￣).
        EXPECT_EQ(files["gdi"].size(), 5u) << size;
        // GDI's files ignore the user's settings; the desktop's follow them. The two modes also
        // differ from each other at both sizes.
        EXPECT_TRUE(files["gdi"] == files["gdi user"]) << size;
        EXPECT_FALSE(files["desktop"] == files["desktop user"]) << size;
        EXPECT_FALSE(files["gdi"] == files["desktop"]) << size;
        // Removing the four folders keeps the next size's files from mixing into its FilesIn
        // results.
        fs::remove_all(dir / "gdi");
        fs::remove_all(dir / "gdi user");
        fs::remove_all(dir / "desktop");
        fs::remove_all(dir / "desktop user");
    }
}

TEST_F(Rendering, AntialiasOptionChoosesGreyOrBiLevelAtEverySize)
{
    struct Case {
        const char* options;
        bool grey;
    } const cases[] = {
        {"--pixels 32", true},
        {"--pixels 32 --antialias off", false},
        {"--pixels 12", false},
        {"--pixels 12 --antialias on", true},
        {"--pixels 12 --antialias auto", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir / "list.txt", "\x8A\xBF\n\x82\xA0\n");
        // With no -o, the test reads the files from the list's own folder.
        const ExportResult r = Export(std::string("-q -f IPAGothic ") + c.options + " " + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        std::set<int> blues;
        for (const char* name : {"漢.bmp", "あ.bmp"}) {
            const Image image = ReadBmp(ReadBytes(dir / name));
            ASSERT_EQ(image.error, "") << name;
            blues.insert(image.samples.begin(), image.samples.end());
        }
        // Only values other than pure black and pure white show grey smoothing.
        blues.erase(0);   // black ink
        blues.erase(255); // white
        EXPECT_EQ(!blues.empty(), c.grey) << c.options;
    }
}

TEST(ExportOptions, RenderingOptionsAreCheckedAndListed)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\n");
    struct Case {
        const char* args;
        const char* message;
    } const cases[] = {
        {"--antialias maybe", "--antialias: maybe not in {auto,on,off}"},
        {"--render screen", "--render: screen not in {gdi,desktop}"},
        {"--render desktop --antialias off", "--render desktop follows the desktop's own antialias setting"},
    };
    for (const Case& c : cases) {
        const ExportResult r = Export(std::string(c.args) + " " + Q(dir / "list.txt"));
        // Status 2 is the refused-usage exit. The message must appear somewhere in stderr.
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // Only list.txt is in the folder, so no refused run wrote a file.
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);
    // --help must mention both options and the gasp table they follow.
    const ExportResult help = Export("--help");
    for (const char* part : {"--antialias", "--render", "gasp"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
}
