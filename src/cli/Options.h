#pragma once
/// The command line of inkcast-export: every option in one plain struct, parsed in
/// one place.

#include "BmFont.h"
#include "CSourceFile.h"
#include "GlyphExporter.h"
#include "GlyphName.h"
#include "GlyphSurface.h"
#include "PngFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

/// Exit statuses.
enum ExitStatus : int {
    kExitOk = 0,        ///< every file written
    kExitWriteFailed = 1, ///< some files could not be written
    kExitUsage = 2,     ///< bad usage or input
};

/// Characters named on the command line, read after the list's.
struct NamedCharacters {
    bool set;          ///< a --charset name, else a --chars value
    std::string value;
};

/// What a run writes for each glyph, besides an atlas and a sheet.
enum class Format {
    Bmp, ///< a .bmp file a character
    Png, ///< a .png file a character
    C,   ///< one C header holding every glyph
};

/// Grey smoothing, as --antialias asks.
enum class Antialias {
    Auto, ///< the face's gasp table decides, size by size
    On,   ///< grey at every size
    Off,  ///< black and white
};

/// Whose rules draw the glyphs, as --render asks.
enum class Render {
    Gdi,     ///< the rules of Windows GDI, the same on every machine
    Desktop, ///< this desktop's fontconfig settings
};

/// A size in pixels, width by height.
struct PixelSize {
    int width;
    int height;
    bool operator==(const PixelSize&) const = default;
};

/// The drawing surface, as --surface asks.
struct SurfaceChoice {
    /// As large as the scan of each glyph reaches.
    bool automatic = false;
    /// Otherwise this size: the window's unless asked.
    PixelSize size{engine::kSurfaceWidth, engine::kSurfaceHeight};
};

/// What the user asked for.
struct Config {
    std::string list;           ///< the character list file; empty: only named characters
    std::vector<NamedCharacters> named; ///< --chars and --charset, in the order given
    std::string output;         ///< output folder; empty: the list file's folder
    std::string face = "ＭＳ Ｐゴシック"; ///< face name or font file, "@" for the vertical form
    int faceIndex = 0;          ///< the face of a font collection file
    std::vector<std::string> fallbacks; ///< faces (or font files) for characters the face lacks
    int sizeTenths = 90;        ///< size in tenths of a point
    int pixels = 0;             ///< character height in pixels; 0: use the size
    bool bold = false;
    bool italic = false;
    Antialias antialias = Antialias::Auto;
    Render render = Render::Gdi;
    bool allCharacters = false; ///< every non-blank character, not the first of each line
    std::string encoding = "auto"; ///< auto, ansi, or a name iconv knows
    /// Only the characters the ANSI code page holds, as the window draws them: the others
    /// left out, and those the code page maps one way drawn as their code page twin.
    bool codePageOnly = false;
    bool dryRun = false;
    std::string manifest;       ///< CSV file, "-" for standard output; empty: none
    bool skipMissing = false;
    std::vector<Format> formats = {Format::Bmp}; ///< each once, in the order given
    int bits = 0;               ///< 1, 8 or 24 bits a pixel; 0: each format's own (BitsFor)
    int threshold = 128;        ///< 1-bit pixels are ink where their grey is below it
    std::string cName = "glyphs"; ///< the C file NAME.h and the prefix of its names
    engine::CLayout cLayout = engine::CLayout::Rows;
    engine::CropMode crop = engine::CropMode::Ink;
    int cellWidth = 0;          ///< with crop cell: its width; 0: the widest advance
    engine::GlyphNaming names = engine::GlyphNaming::Character;
    SurfaceChoice surface;
    std::string atlas;          ///< the atlas's files NAME_0.png... and NAME.fnt; empty: no atlas
    PixelSize pageSize{512, 512}; ///< the atlas's pages; with autoPageSize, the largest
    bool autoPageSize = false;  ///< the atlas chooses its page size once the glyphs are in
    engine::InkColour pageInk = engine::InkColour::White; ///< the ink's colour on the atlas's pages
    int padding = 0;            ///< background pixels around each glyph on the atlas
    int spacing = 1;            ///< pixels between two glyphs on the atlas
    bool kerning = false;       ///< the kerning pairs in the atlas's descriptor
    engine::BmFontForm atlasFormat = engine::BmFontForm::Text;
    int distanceField = 0;      ///< the spread of the glyphs' distance fields; 0: the glyphs as drawn
    std::string sheet;          ///< the contact sheet's first page; empty: no sheet
    int jobs = 0;               ///< workers that draw; 0: one a core this process may use
    bool listFonts = false;
    bool quiet = false;
};

/// A size in points as --size takes it ("9", "10.5": 8 to 200, at most one decimal), in
/// tenths of a point; nothing for anything else.
std::optional<int> SizeTenths(const std::string& text);

/// A size as --surface and --page-size take it, "WxH" ("640x480"), each side digits from
/// 1 to `largest`; nothing for anything else.
std::optional<PixelSize> ParsePixelSize(const std::string& text, int largest);

/// The bits a pixel of `format`'s files: the --bits asked for, else the format's own
/// (bmp 24, png 8, c 1), and 8 for a distance field. The atlas's pages are PNG files.
int BitsFor(const Config& config, Format format);

/// The parsed command line, or the status to exit with at once (help and version
/// were printed, or a usage error was reported on standard error).
struct ParseResult {
    std::optional<Config> config;
    int exitStatus = kExitOk;
};

/// Parses the arguments of inkcast-export.
ParseResult ParseCommandLine(int argc, char** argv);

} // namespace cli
