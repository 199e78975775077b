#include "RenderRules.h"

#include FT_DRIVER_H
#include FT_FONT_FORMATS_H
#include FT_GASP_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <string_view>

namespace {

/// A weight above this asks for bold: GDI simulates bold for LOGFONTA weights from
/// FW_SEMIBOLD (600) up when the face is not bold itself.
constexpr int kBoldFrom = 551;

/// GDI's simulated italic: the outline sheared a quarter of its height to the right
/// (x' = x + y ÷ 4, about 14 degrees).
constexpr FT_Matrix kGdiSlant{0x10000, 0x4000, 0, 0x10000};

/// Where a face has no gasp table (or no range for the size), grid-fit and smooth at
/// every size.
constexpr int kNoGaspDefault = FT_GASP_DO_GRIDFIT | FT_GASP_DO_GRAY;

RenderSettings GdiSettings(const FaceTraits& traits, int emHeight, const RenderRequest& request)
{
    RenderSettings s;
    s.interpreter = 35;
    const int gasp = traits.gasp == FT_GASP_NO_TABLE ? kNoGaspDefault : traits.gasp;

    // Smoothing: the gasp table's DOGRAY bit for the size, unless the font asks for
    // bi-level (NONANTIALIASED_QUALITY) or grey (ANTIALIASED_QUALITY) at every size.
    bool grey = (gasp & FT_GASP_DO_GRAY) != 0;
    if (request.smoothing == Smoothing::Off)
        grey = false;
    else if (request.smoothing == Smoothing::On)
        grey = true;

    // Grid-fitting: the gasp table's GRIDFIT bit, whatever the smoothing. The face's own
    // hints run, never FreeType's auto-hinter: TrueType instructions in the classic (v35)
    // interpreter, CFF and Type 1 hints in their own hinters.
    // TrueType outlines without instructions are drawn as they are scaled.
    const bool gridFit = (gasp & FT_GASP_DO_GRIDFIT) != 0 && traits.outlines != FaceTraits::Outlines::TrueTypeWithoutInstructions;
    s.loadFlags = FT_LOAD_NO_AUTOHINT;
    if (!gridFit)
        s.loadFlags |= FT_LOAD_NO_HINTING;
    // The target tells the instructions whether they hint for grey or bi-level output
    // (GETINFO's grayscale bit), as GDI's rasteriser does.
    s.loadFlags |= grey ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    s.renderMode = grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    s.greyLevels = kGdiGreyLevels;

    // Simulated bold: the outline grows by an em height ÷ 24 and the advance by one
    // pixel; tmAveCharWidth and tmMaxCharWidth grow by that pixel too.
    if (request.weight >= kBoldFrom && !traits.bold) {
        s.embolden = Emboldening::Gdi;
        s.emboldenStrength = FT_MulDiv(emHeight, 64, 24);
        s.metricsGain = 1;
    }
    // Simulated italic: the sheared outline. A bitmap strike cannot be sheared, so the
    // outline is drawn in its place.
    if (request.italic && !traits.italic) {
        s.slant = kGdiSlant;
        s.loadFlags |= FT_LOAD_NO_BITMAP;
    }
    // Bitmap strikes are used at the sizes the face carries them: FreeType takes a strike
    // for the size unless FT_LOAD_NO_BITMAP says otherwise.
    s.mendLostInk = true;
    return s;
}

RenderSettings DesktopSettings(const DesktopChoice& desktop, int emHeight)
{
    RenderSettings s;
    s.interpreter = 40;
    s.loadFlags = FT_LOAD_DEFAULT;
    if (!desktop.embeddedBitmap)
        s.loadFlags |= FT_LOAD_NO_BITMAP;
    if (!desktop.hinting || desktop.hintStyle == HintStyle::None) {
        s.loadFlags |= FT_LOAD_NO_HINTING;
    } else {
        if (desktop.autohint)
            s.loadFlags |= FT_LOAD_FORCE_AUTOHINT;
        if (!desktop.antialias)
            s.loadFlags |= FT_LOAD_TARGET_MONO;
        else if (desktop.hintStyle == HintStyle::Slight)
            s.loadFlags |= FT_LOAD_TARGET_LIGHT;
        else
            s.loadFlags |= FT_LOAD_TARGET_NORMAL;
    }
    s.renderMode = desktop.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    s.greyLevels = 256;
    if (desktop.embolden) {
        s.embolden = Emboldening::FreeType;
        s.metricsGain = static_cast<int>(std::lround(emHeight / 24.0));
    }
    s.slant = desktop.matrix;
    return s;
}

} // namespace

RenderSettings SettingsFor(const FaceTraits& traits, int emHeight, const RenderRequest& request)
{
    return request.desktop ? DesktopSettings(*request.desktop, emHeight) : GdiSettings(traits, emHeight, request);
}

namespace {

/// Whether the face has the sfnt table `tag`.
bool HasTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

} // namespace

FaceTraits TraitsOf(FT_Face face, int emHeight)
{
    FaceTraits traits;
    if (std::string_view(FT_Get_Font_Format(face)) == "TrueType") {
        const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
        const bool instructed = HasTable(face, TTAG_fpgm) || HasTable(face, TTAG_prep) || (maxp != nullptr && maxp->maxSizeOfInstructions > 0);
        traits.outlines = instructed ? FaceTraits::Outlines::TrueType : FaceTraits::Outlines::TrueTypeWithoutInstructions;
    } else {
        traits.outlines = FaceTraits::Outlines::Other;
    }
    traits.gasp = FT_Get_Gasp(face, static_cast<FT_UInt>(emHeight));
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i)
        traits.strikeAtSize = traits.strikeAtSize || (face->available_sizes[i].y_ppem + 32) / 64 == emHeight;
    traits.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    traits.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return traits;
}

bool PinRasteriser(FT_Library library, const RenderSettings& settings)
{
    FT_UInt interpreter = settings.interpreter;
    if (FT_Property_Set(library, "truetype", "interpreter-version", &interpreter) != 0)
        return false;
    FT_UInt engine = FT_HINTING_ADOBE;
    FT_Property_Set(library, "cff", "hinting-engine", &engine);
    FT_Bool noDarkening = 1;
    for (const char* module : {"autofitter", "cff", "type1", "t1cid"})
        FT_Property_Set(library, module, "no-stem-darkening", &noDarkening);
    return true;
}
