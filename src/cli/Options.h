#pragma once
/// The command line of inkcast-export: every option in one plain struct, parsed in
/// one place.

#include <optional>
#include <string>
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
    bool set;          ///< a --charset name, else a --chars spec
    std::string value;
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
    std::string antialias = "auto"; ///< auto (the face's gasp table decides), on or off
    std::string render = "gdi";     ///< gdi (GDI's rules) or desktop (fontconfig's settings)
    bool allCharacters = false; ///< every non-blank character, not the first of each line
    std::string encoding = "auto";
    bool dryRun = false;
    std::string manifest;       ///< CSV file, "-" for standard output; empty: none
    bool skipMissing = false;
    std::vector<std::string> formats = {"bmp"}; ///< bmp, png, c: each once, in the order given
    int bits = 0;               ///< 1, 8 or 24 bits a pixel; 0: each format's own (BitsFor)
    int threshold = 128;        ///< 1-bit pixels are ink where their grey is below it
    std::string cName = "glyphs"; ///< the C file NAME.h and the prefix of its names
    std::string cLayout = "rows"; ///< rows or columns
    std::string crop = "ink";   ///< ink, advance or cell
    int cellWidth = 0;          ///< with crop cell: its width; 0: the widest advance
    std::string names = "char"; ///< char (after the character) or codepoint (U+6F22)
    std::string surface;        ///< WxH, or auto; empty: the window's 320 × 240
    std::string atlas;          ///< the atlas's files NAME_0.png... and NAME.fnt; empty: no atlas
    std::string pageSize = "512x512"; ///< the atlas's pages, WxH
    int pageWidth = 512;        ///< pageSize's width
    int pageHeight = 512;       ///< pageSize's height
    int padding = 0;            ///< background pixels around each glyph on the atlas
    int spacing = 1;            ///< pixels between two glyphs on the atlas
    bool kerning = false;       ///< the kerning pairs in the atlas's descriptor
    std::string atlasFormat = "txt"; ///< the descriptor: txt, xml or json
    std::string sheet;          ///< the contact sheet's first page; empty: no sheet
    int jobs = 0;               ///< workers that draw; 0: one a core this process may use
    bool listFonts = false;
    bool quiet = false;
};

/// A size in points as --size takes it ("9", "10.5": 8 to 200, at most one decimal), in
/// tenths of a point; nothing for anything else.
std::optional<int> SizeTenths(const std::string& text);

/// A surface size as --surface takes it ("640x480"); nothing for anything else.
std::optional<std::pair<int, int>> SurfaceSize(const std::string& text);

/// The bits a pixel of `format`'s files: the --bits asked for, else the format's own
/// (bmp 24, png 8, c 1). The atlas's pages are PNG files.
int BitsFor(const Config& config, const std::string& format);

/// The parsed command line, or the status to exit with at once (help and version
/// were printed, or a usage error was reported on standard error).
struct ParseResult {
    std::optional<Config> config;
    int exitStatus = kExitOk;
};

/// Parses the arguments of inkcast-export.
ParseResult ParseCommandLine(int argc, char** argv);

} // namespace cli
