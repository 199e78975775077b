/*
 * Turns the names given by -f and --fallback into face names that a font can be made of, then
 * builds fonts and surface sizes from them. ResolveFaces runs FaceOf on the main face with its
 * index and on each fallback in turn, and stops at the first one that fails. FaceOf adds a font
 * file as a face of this run alone, then checks that the face is installed and has a name that
 * fits a LOGFONT. FontFor sets the size, style, charset and quality. FaceCodePointsOf reads a
 * face's code points through a tiny drawer that holds such a font.
 */
#include "Faces.h"

#include "CodePage.h"
#include "FaceCharacters.h"
#include "FileFacts.h"
#include "LatinCase.h"
#include "FontCatalog.h"
#include "Kernel.h"
#include "GlyphDrawer.h"
#include "SysUtils.h"
#include "Utf8Path.h"

#include <algorithm>

namespace cli {

namespace {

/// Whether `name` is meant as a font file rather than a face name: it names a file, or
/// has a font file's ending or a folder in it.
bool IsFontFileName(const std::string& name)
{
    // A name that exists on disk is judged by its kind alone: a regular file is a font file, and
    // anything else, such as a folder, is not, whatever its ending.
    std::error_code looked;
    if (const std::optional<platform::FileKind> kind = platform::KindOfFile(name, looked))
        return *kind == platform::FileKind::Regular;
    // A name that does not exist counts as a file when it holds a path delimiter or ends in .ttf,
    // .otf or .ttc as SameName compares them; "x.ttf" counts, a bare face name does not.
    const std::size_t dot = name.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
    return name.find_first_of(PathDelimiters()) != std::string::npos || SameName(ending, ".ttf")
        || SameName(ending, ".otf") || SameName(ending, ".ttc");
}

/// The face name that `asked` (-f or --fallback) draws with: a face's name, or the family
/// of face `index` of a font file, which is made a face of this run alone; "@" kept.
/// Nothing, with `problem` set, when no font can be made of it.
std::optional<std::string> FaceOf(const std::string& asked, int index, std::string& problem)
{
    // The "@" is split off so that the file test and AddPrivateFontFile see the plain name, and is
    // put back before the family name they return.
    const std::string prefix = IsVerticalFaceName(asked) ? "@" : "";
    const std::string plain(HorizontalFaceName(asked));
    std::string name = asked;
    if (IsFontFileName(plain)) {
        const std::optional<std::string> family = AddPrivateFontFile(plain, index, problem);
        if (!family) {
            std::error_code looked;
            // When the file exists, AddPrivateFontFile's own problem is kept; when it does not,
            // the lookup's error tells why.
            problem = "cannot use the font file \"" + plain + "\": " + (platform::KindOfFile(plain, looked) ? problem : looked.message()) + ".";
            return std::nullopt;
        }
        name = prefix + *family;
    }
    const FontCatalog catalog = FontCatalog::Matching(name);
    if (!catalog.Installed(name)) {
        // When "@" was asked for and the face exists only without it, a message of its own says
        // so, instead of the one about no face.
        if (!prefix.empty() && catalog.Installed(std::string(HorizontalFaceName(name))))
            problem = "the face \"" + std::string(HorizontalFaceName(name)) + "\" has no vertical forms, so there is no \"" + name
                + "\"; without \"@\" it sets horizontal text.";
        else
            problem = "no installed face is named \"" + name + "\". See inkcast-export --list-fonts for the faces.";
        return std::nullopt;
    }
    // LogFontFaceName fails when the name cannot be held in 31 bytes of the ANSI code page, so the
    // message names GetACP's value.
    if (!LogFontFaceName(name)) {
        problem = "the face \"" + name + "\" has no name that code page " + std::to_string(GetACP())
            + " can hold in 31 bytes, so no font can be made of it. Choose another face.";
        return std::nullopt;
    }
    return name;
}

} // namespace

std::optional<RunFaces> ResolveFaces(const Config& config, std::string& problem)
{
    RunFaces faces;
    const std::optional<std::string> face = FaceOf(config.face, config.faceIndex, problem);
    if (!face)
        return std::nullopt;
    faces.face = *face;
    for (const std::string& asked : config.fallbacks) {
        // Fallbacks always resolve with face index 0, since only -f carries an index; the first
        // fallback that fails ends the resolve, and its problem is prefixed.
        const std::optional<std::string> fallback = FaceOf(asked, 0, problem);
        if (!fallback) {
            problem = "--fallback: " + problem;
            return std::nullopt;
        }
        faces.fallbacks.push_back(*fallback);
    }
    return faces;
}

TFont FontFor(const std::string& face, const Config& config)
{
    TFont font;
    font.SetName(face);
    // A negative height asks for a character height in pixels. --pixels wins; otherwise tenths of
    // a point are scaled, so 120 tenths at a PixelsPerInch of 96 gives MulDiv(120, 96, 720) = 16,
    // a height of -16.
    font.SetHeight(config.pixels > 0 ? -config.pixels : -MulDiv(config.sizeTenths, TFont::PixelsPerInch, 72 * 10));
    font.SetStyle((config.bold ? TFontStyles {fsBold} : 0u) | (config.italic ? TFontStyles {fsItalic} : 0u));
    // The charset is Shift-JIS whatever the face.
    font.SetCharset(SHIFTJIS_CHARSET);
    // Desktop rendering overrides the antialias choice; an Antialias value other than On or Off
    // leaves the default quality.
    font.SetQuality(config.render == Render::Desktop         ? fqDesktop
                    : config.antialias == Antialias::On  ? fqAntialiased
                    : config.antialias == Antialias::Off ? fqNonAntialiased
                                                         : fqDefault);
    return font;
}

std::vector<char32_t> FaceCodePointsOf(const std::string& face, const Config& config)
{
    // A 1 by 1 drawer is enough, since only its device context holding the font is read; an
    // invalid drawer yields an empty list.
    const engine::GlyphDrawer drawer(1, 1, FontFor(face, config), {}, {});
    return drawer.Valid() ? engine::FaceCodePoints(drawer.Dc()) : std::vector<char32_t>();
}

std::optional<PixelSize> SurfaceFor(const Config& config, const TFont& font)
{
    // A fixed size is returned as given; only an automatic surface asks the engine, and that is
    // the only case that can give nothing.
    if (!config.surface.automatic)
        return config.surface.size;
    const std::optional<SIZE> holding = engine::SurfaceHolding(font);
    if (!holding)
        return std::nullopt;
    return PixelSize{holding->cx, holding->cy};
}

} // namespace cli
