#pragma once
/// How a realised font's glyphs are rasterised: one function turns what a face offers,
/// its em height and what the font was asked for into FreeType's settings. The rules are
/// GDI's with standard (grey) font smoothing and ClearType off, whatever the desktop's
/// settings; docs/rendering.md gives each with its source. Only a font that asks for the
/// desktop's look follows fontconfig's settings instead.
///
/// Glossary. Grid-fitting: running the face's own hints so that stems land on whole
/// pixels. Bi-level: every pixel ink or background, nothing between. Strike: a set of
/// bitmaps that a face carries for one em height. Simulated bold and italic: drawn from
/// the regular face when the face has no bold or italic of its own.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

/// How grey smoothing is asked for, as LOGFONTA's lfQuality says it.
enum class Smoothing {
    /// DEFAULT_QUALITY: the face's gasp table decides per size.
    Auto,
    /// NONANTIALIASED_QUALITY: bi-level at every size.
    Off,
    /// ANTIALIASED_QUALITY: grey at every size.
    On,
};

/// fontconfig's hint styles.
enum class HintStyle { None, Slight, Medium, Full };

/// What the desktop's fontconfig settings say for a face at a size.
struct DesktopChoice {
    bool antialias = true;
    bool hinting = true;
    HintStyle hintStyle = HintStyle::Full;
    bool autohint = false;
    bool embeddedBitmap = true;
    bool embolden = false;
    /// The transform fontconfig asks for (its synthetic oblique among them).
    std::optional<FT_Matrix> matrix;
};

/// What a face offers that the rules look at.
struct FaceTraits {
    enum class Outlines {
        /// TrueType outlines that carry instructions.
        TrueType,
        /// TrueType outlines without any instructions (no fpgm, no prep, none in the glyphs).
        TrueTypeWithoutInstructions,
        /// Other outlines (CFF in an .otf, Type 1), hinted by their own hints.
        Other,
    };
    Outlines outlines = Outlines::TrueType;
    /// The gasp flags for the em height (FT_GASP_DO_GRIDFIT, FT_GASP_DO_GRAY), or
    /// FT_GASP_NO_TABLE when the face has no gasp table or no range for that size.
    int gasp = -1;
    /// Whether the face carries a bitmap strike for the em height.
    bool strikeAtSize = false;
    /// The face's own style.
    bool bold = false;
    bool italic = false;
};

/// What the font was asked for, as far as drawing goes.
struct RenderRequest {
    Smoothing smoothing = Smoothing::Auto;
    /// LOGFONTA's weight, 400 regular, 700 bold.
    int weight = 400;
    bool italic = false;
    /// The desktop's settings, when the font asks to be drawn as the desktop draws.
    std::optional<DesktopChoice> desktop;
};

/// How simulated bold is made.
enum class Emboldening {
    None,
    /// GDI's: the outline grows by `emboldenStrength`, the advance by one pixel.
    Gdi,
    /// FreeType's FT_GlyphSlot_Embolden, as the desktop draws synthetic bold.
    FreeType,
};

/// FreeType's settings for one face at one size.
struct RenderSettings {
    /// The TrueType interpreter that runs the face's instructions: 35, the classic one
    /// that hints in both directions as GDI does, or 40, FreeType's default, which hints
    /// only vertically, as the desktop draws.
    unsigned interpreter = 35;
    /// FT_Load_Glyph's flags.
    FT_Int32 loadFlags = FT_LOAD_DEFAULT;
    /// FT_Render_Glyph's mode: FT_RENDER_MODE_MONO for bi-level, FT_RENDER_MODE_NORMAL for grey.
    FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
    /// How many coverage levels a pixel can have: 17 for GDI's grey (0 to 16), 256 for
    /// FreeType's own. Bi-level glyphs have two whatever this says.
    int greyLevels = 256;
    Emboldening embolden = Emboldening::None;
    /// How much wider and taller simulated bold makes an outline, in 26.6 pixels.
    FT_Pos emboldenStrength = 0;
    /// Pixels that simulated bold adds to tmAveCharWidth and tmMaxCharWidth.
    int metricsGain = 0;
    /// The slant of simulated italic (or the desktop's transform), applied to the outline
    /// after hinting.
    std::optional<FT_Matrix> slant;
    /// Whether a glyph that loses all its ink to hinting is drawn again (see RealizedFont).
    bool mendLostInk = false;
};

/// The coverage levels of GDI's grey: 0 to 16.
constexpr int kGdiGreyLevels = 17;

/// GDI's grey for a level of 0 to 16: the level's share of full ink, level × 255 ÷ 16
/// rounded (0, 16, 32, ... 239, 255).
constexpr int GdiGrey(int level) { return (level * 255 + 8) / 16; }

/// The level of 0 to 16 that FreeType's coverage of 0 to 255 falls into: coverage × 17 ÷ 256.
constexpr int GdiLevel(int coverage) { return coverage * kGdiGreyLevels / 256; }

/// The settings for a face with `traits` at `emHeight` pixels, drawn as `request` asks.
RenderSettings SettingsFor(const FaceTraits& traits, int emHeight, const RenderRequest& request);

/// What the face offers at `emHeight` that the rendering rules look at.
FaceTraits TraitsOf(FT_Face face, int emHeight);

/// Pins what FREETYPE_PROPERTIES could otherwise change, so that every process draws the
/// same pixels: the TrueType interpreter that the settings name, and CFF hints through
/// Adobe's engine without stem darkening. False when this FreeType lacks that interpreter.
bool PinRasteriser(FT_Library library, const RenderSettings& settings);
