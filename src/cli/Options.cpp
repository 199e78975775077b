/*
 * Reads inkcast-export's command line into a Config with CLI11, or gives the exit code that ends
 * the run instead. ParseCommandLine declares every option: options whose values are words are read
 * into strings, checked against a Words table through Accepts, and turned into enum values through
 * ValueOf once parsing has succeeded. After parsing it puts the --chars and --charset values in
 * command-line order, fills in the size, surface, formats and page size, and then runs
 * CheckAtlasOptions and CheckOutputOptions, which read the finished Config. SizeTenths and
 * ParsePixelSize serve both as option checks and as converters afterwards, and BitsFor settles the
 * bits a pixel of each format.
 */
#include "Options.h"

#include "CodePage.h"
#include "ListText.h"
#include "DistanceField.h"
#include "FontQuality.h"
#include "TextureAtlas.h"
#include "Version.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <string_view>

namespace cli {

namespace {

bool Has(const std::vector<Format>& formats, Format format)
{
    // Linear search. The format lists are a few entries long, and ParseCommandLine uses this to
    // keep each format only once.
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

/// An option's words and the values they name.
template <class T>
using Words = std::pair<const char*, T>;

// In every table the first pair is also the default word that ParseCommandLine gives the option's
// text ("auto", "gdi", "bmp", "ink", "char", "rows", "white", "txt"). It is also what ValueOf
// falls back on.
constexpr Words<Antialias> kAntialias[] = {{"auto", Antialias::Auto}, {"on", Antialias::On}, {"off", Antialias::Off}};
constexpr Words<Render> kRender[] = {{"gdi", Render::Gdi}, {"desktop", Render::Desktop}};
constexpr Words<Format> kFormat[] = {{"bmp", Format::Bmp}, {"png", Format::Png}, {"c", Format::C}};
constexpr Words<engine::CropMode> kCrop[] = {
    {"ink", engine::CropMode::Ink}, {"advance", engine::CropMode::Advance}, {"cell", engine::CropMode::Cell}};
constexpr Words<engine::GlyphNaming> kNames[] = {{"char", engine::GlyphNaming::Character}, {"codepoint", engine::GlyphNaming::CodePoint}};
constexpr Words<engine::CLayout> kCLayout[] = {{"rows", engine::CLayout::Rows}, {"columns", engine::CLayout::Columns}};
constexpr Words<engine::InkColour> kPageInk[] = {{"white", engine::InkColour::White}, {"black", engine::InkColour::Black}};
constexpr Words<engine::BmFontForm> kAtlasFormat[] = {
    {"txt", engine::BmFontForm::Text}, {"xml", engine::BmFontForm::Xml}, {"json", engine::BmFontForm::Json}};

/// The words of an option, for its check.
template <class T, std::size_t N>
CLI::IsMember Accepts(const Words<T> (&words)[N])
{
    // The accepted names are copied from the table in table order, so the check accepts exactly
    // the words that ValueOf can turn into values, and no others.
    std::vector<std::string> names;
    for (const auto& [name, value] : words)
        names.emplace_back(name);
    return CLI::IsMember(names);
}

/// The value that `text`, a word the option's check accepted, names.
template <class T, std::size_t N>
T ValueOf(const std::string& text, const Words<T> (&words)[N])
{
    for (const auto& [name, value] : words) {
        if (text == name)
            return value;
    }
    // Reached only for a word the table lacks. Each option that uses a table is checked by Accepts
    // on the same table, so after a successful parse this gives the first entry, the option's
    // default.
    return words[0].second;
}

/// Reads a number option's text as decimal digits, a minus before them for a negative
/// number: C's reading, which the option parser uses, would also take blanks before them,
/// a plus, hexadecimal ("0x10") and octal ("010" as 8). Leading zeros are dropped, so
/// that "010" is ten.
CLI::Validator Decimal()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // A single leading '-' is set aside so that the digit test and the trimming of zeros
            // apply only to what follows it.
            const std::size_t sign = text.starts_with('-') ? 1 : 0;
            const std::string digits = text.substr(sign);
            // Empty text, a lone "-", a '+', a blank, "0x10" or any other non-digit is refused
            // with this message. Returning an empty string tells CLI11 that the text is accepted.
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return "\"" + text + "\" is not a whole number in decimal digits";
            // Keeps at least the last digit, so all zeros stay "0". For "-007": digits "007", the
            // first non-zero is at 2, min(2, 2) = 2, giving "-7". For "000": find_first_not_of
            // gives npos, min(npos, 2) = 2, giving "0".
            text = text.substr(0, sign) + digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
            return std::string();
        },
        "");
}

/// The faces of a font collection are numbered 0 to 65535 (a font file's face index
/// holds the named instance of a variable face above them).
constexpr int kMaxFaceIndex = 65535;

/// The largest side of an atlas page, and of the drawing surface.
constexpr int kMaxPageSide = 8192;
// Bounds each side of a --surface WxH value through ParsePixelSize. It applies to an explicit size
// only, not to "auto".
constexpr int kMaxSurfaceSide = 20000;

/// Refuses the atlas's options without an atlas, and an atlas name that is not a file name.
void CheckAtlasOptions(const Config& c, const CLI::App& app)
{
    // An atlas option counts only if it was given on the command line (app.count). Its default
    // values, such as --page-size 512x512, are left alone when there is no atlas.
    if (c.atlas.empty()) {
        for (const char* option : {"--page-size", "--page-ink", "--padding", "--spacing", "--kerning", "--atlas-format"}) {
            if (app.count(option) > 0)
                throw CLI::ValidationError(option, "it describes the atlas, which needs --atlas NAME");
        }
        return;
    }
    // The descriptor names the pages in UTF-8, in quotes, a line each.
    const std::string_view name = c.atlas;
    // The name must not be "." or "..", and must hold no path separator of either system and no
    // double quote. This test covers the whole name; the loop below can only clear the flag.
    bool plain = name != "." && name != ".." && name.find_first_of("/\\\"") == std::string_view::npos;
    std::string shown;
    // Walks the name one UTF-8 sequence at a time to build a printable copy for the message. Each
    // byte that begins no sequence (a length of 0 or less) and each control byte is shown as "\x"
    // plus engine::HexBytes of that one byte. The walk goes on to the end even after the name has
    // been refused.
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        const int length = Utf8Sequence(name.substr(i));
        // For a name "a", byte 0x01, "b", the 0x01 is a control byte, so plain becomes false and
        // shown becomes "a\x" + HexBytes of 0x01 + "b".
        if (length <= 0 || b < 0x20 || b == 0x7F) {
            plain = false;
            shown += "\\x" + engine::HexBytes(name.substr(i, 1));
            ++i;
        } else {
            shown += name.substr(i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        }
    }
    if (!plain)
        throw CLI::ValidationError("--atlas", "\"" + shown
                                                  + "\" cannot name the atlas's files in the output folder: give a UTF-8 "
                                                    "name without \"/\", \"\\\", a quote or a control character");
}

/// Refuses the options that ask for what the formats do not make, or cannot make.
void CheckOutputOptions(const Config& c, const CLI::App& app)
{
    const bool cFile = Has(c.formats, Format::C);
    // Only --bits 24 is refused. With no --bits, BitsFor gives the C file 1 bit.
    if (cFile && c.bits == 24)
        throw CLI::ValidationError("--bits", "the C file holds 1 or 8 bits a pixel, not 24; use --bits 1 or 8, or leave it out");
    // Tested before the name check below, so a --c-name given without --format c gets this message
    // rather than one about its spelling.
    if (!cFile && (app.count("--c-name") > 0 || app.count("--c-layout") > 0))
        throw CLI::ValidationError("--c-name/--c-layout", "they describe the C file, which needs --format c");
    // Runs even when no C file is made. By then any --c-name given without --format c has already
    // been refused, so what is checked here is either the C file's prefix or the option's default.
    if (!engine::IsCSourceName(c.cName))
        throw CLI::ValidationError("--c-name", "\"" + c.cName
                                                   + "\" cannot begin the C file's names: use a letter, then letters, "
                                                     "digits and single underscores, not ending in one");
    // Refused whenever the C file's bits are not 1. That is an explicit --bits 8, or no --bits
    // together with a distance field, which BitsFor makes 8 bits.
    if (cFile && c.cLayout == engine::CLayout::Columns && BitsFor(c, Format::C) != 1)
        throw CLI::ValidationError("--c-layout", "columns packs 8 pixels of a column in a byte, which needs --bits 1");
    if (app.count("--cell-width") > 0 && c.crop != engine::CropMode::Cell)
        throw CLI::ValidationError("--cell-width", "it sets the width of --crop cell; add --crop cell");
    // Accepted if any requested format, or the atlas (whose pages take the PNG bits), is 1-bit.
    // With --format png and no --bits, BitsFor gives 8, so with no atlas the option is refused.
    // With --format c and no --bits, the C file is 1-bit, so it is kept.
    if (app.count("--threshold") > 0
        && std::none_of(c.formats.begin(), c.formats.end(), [&](Format f) { return BitsFor(c, f) == 1; })
        && (c.atlas.empty() || BitsFor(c, Format::Png) != 1))
        throw CLI::ValidationError("--threshold", "it decides the ink of 1-bit pixels, and no output here is 1-bit; add --bits 1");
    // A spread of 0 means no field. The option's range starts at engine::kSmallestSpread, so a
    // given spread is never 0 here.
    if (c.distanceField > 0) {
        if (!engine::DistanceFieldsAvailable())
            throw CLI::ValidationError("--distance-field", "this build draws no distance fields: they are rendered by FreeType, "
                                                           "which the Windows build does not have");
        if (cFile)
            throw CLI::ValidationError("--distance-field", "the fields go to PNG and BMP files and the atlas, not to the C file");
        // Bits of 0 mean --bits was not given; BitsFor then gives 8 for every format because a
        // field is asked for.
        if (c.bits != 0 && c.bits != 8)
            throw CLI::ValidationError("--distance-field", "a field is 8 bits a pixel: use --bits 8, or leave it out");
        // A leading '@' asks for the vertical form of a face, which is refused here together with
        // a field.
        if (!c.face.empty() && c.face.front() == '@')
            throw CLI::ValidationError("--distance-field", "the fields are made of upright outlines: name the face without \"@\"");
    }
}

} // namespace

std::optional<int> SizeTenths(const std::string& text)
{
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    // With no point, the tenth digit is taken as "0", so "9" is read like "9.0".
    const std::string tenth = point == std::string::npos ? "0" : text.substr(point + 1);
    const auto digits = [](const std::string& s) {
        // At most three digits per part keeps std::stoi far from overflow and already refuses
        // "1000". A digits-only test also refuses signs, blanks and ".5", whose whole part is
        // empty.
        return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); });
    };
    // Exactly one digit after the point: "10.5" passes, "10.55" and "10." fail, and "1.2.3" fails
    // because its tenth part "2.3" is not all digits.
    if (!digits(whole) || !digits(tenth) || tenth.size() != 1)
        return std::nullopt;
    // "10.5" gives 10 * 10 + 5 = 105 tenths, and "9" gives 90.
    const int tenths = std::stoi(whole) * 10 + std::stoi(tenth);
    // 80 to 2000 tenths is 8.0 to 200.0 points.
    if (tenths < 80 || tenths > 2000)
        return std::nullopt;
    return tenths;
}

std::optional<PixelSize> ParsePixelSize(const std::string& text, int largest)
{
    const auto side = [largest](std::string_view digits) -> std::optional<int> {
        int n = 0;
        // The digit test refuses signs and blanks that from_chars would otherwise meet. The
        // from_chars error catches a digit string too long for an int. The bounds keep each side
        // between 1 and `largest`.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch); })
            || std::from_chars(digits.data(), digits.data() + digits.size(), n).ec != std::errc() || n < 1 || n > largest)
            return std::nullopt;
        return n;
    };
    // Splits at the first lowercase 'x'. "640x480" gives 640 and 480. "0x10" fails on its zero
    // width, "1x2x3" fails because "2x3" is not all digits, and "64X64" has no 'x' at all.
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const std::optional<int> width = side(std::string_view(text).substr(0, x));
    const std::optional<int> height = side(std::string_view(text).substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return PixelSize{*width, *height};
}

int BitsFor(const Config& config, Format format)
{
    // An explicit --bits applies to every format alike. The option allows only 1, 8 or 24, and 0
    // means it was not given.
    if (config.bits != 0)
        return config.bits;
    if (config.distanceField > 0)
        return 8;
    // Without --bits and without a field: PNG 8, C 1, and anything else (BMP) 24.
    // CheckOutputOptions asks for Format::Png to get the atlas pages' bits.
    return format == Format::Png ? 8 : format == Format::C ? 1 : 24;
}

ParseResult ParseCommandLine(int argc, char** argv)
{
    // Filled in directly by the options bound to its fields. The fields read through strings are
    // set after parsing succeeds.
    Config c;
    // The options whose words become values are read as words first.
    std::string antialiasText = "auto", renderText = "gdi", cropText = "ink", namesText = "char", cLayoutText = "rows";
    // An empty surfaceText means --surface was not given, which leaves c.surface as it is.
    std::string atlasFormatText = "txt", surfaceText, pageSizeText = "512x512", pageInkText = "white";
    std::vector<std::string> formatTexts = {"bmp"};
    CLI::App app {"Turns the characters of a font into bitmap files: one uncompressed 24-bit BMP per\n"
                  "distinct character of LIST, cropped to its ink columns over the full cell height\n"
                  "and named after the character (あ.bmp, AA.bmp for A, colon.bmp for :); or, as\n"
                  "asked, 1- or 8-bit BMP, PNG, C source, and boxes of the advance or a fixed cell;\n"
                  "and a texture atlas with its BMFont descriptor, and a contact sheet.",
                  "inkcast-export"};
    // Options begin with "-" on every system: on Windows too a "/" begins a path.
    app.allow_windows_style_options(false);
    // The positional argument. It may be left out when --chars or --charset names the characters,
    // as checked after parsing.
    app.add_option("LIST", c.list,
                   "the character list: a text file, pipe or device, - for standard input;\n"
                   "read once, as it comes; a Ctrl-Z byte (0x1A) ends it, as text mode reads it");
    // take_all keeps the value of every occurrence of the option. allow_extra_args(false) limits
    // each occurrence to one value, which the ordering loop after parsing relies on.
    auto* chars = app.add_option("--chars", "characters after LIST's, or instead of it, given more than\n"
                                            "once for more: comma-separated code points and ranges\n"
                                            "(U+3041-U+3093, 0x20-0x7E), character ranges (A-Z) and\n"
                                            "characters; a comma or hyphen itself is U+002C or U+002D")
                      ->option_text("ITEMS")
                      ->take_all()
                      ->allow_extra_args(false);
    auto* charset = app.add_option("--charset", "a set of characters after LIST's, given more than once for\n"
                                                "more: ascii (U+0020-U+007E), latin1, cp1252, gb2312, big5,\n"
                                                "ksx1001, hangul (U+AC00-U+D7A3), font (every code point\n"
                                                "the face maps), and for code page 932 kana (JIS X 0208 rows\n"
                                                "4 and 5), jis0208 (its 6,879 characters), jis-level1,\n"
                                                "jis-level2")
                        ->option_text("SET")
                        ->check(CLI::IsMember({"ascii", "latin1", "cp1252", "gb2312", "big5", "ksx1001", "hangul", "font", "kana",
                                               "jis0208", "jis-level1", "jis-level2"}))
                        ->take_all()
                        ->allow_extra_args(false);
    app.add_option("-o,--output", c.output,
                   "output folder, made when missing (default: the list file's folder; needed for\n"
                   "-, pipes, devices and characters without LIST)");
    app.add_option("-f,--font", c.face,
                   "face name, or a .ttf, .otf or .ttc font file, used for this run alone;\n"
                   "\"@\" in front for the vertical form")
        ->capture_default_str();
    // Decimal rewrites the text first, so "010" reaches the range check as 10, not as octal 8.
    app.add_option("--face-index", c.faceIndex, "the face of a font collection (.ttc) file, from 0")
        ->transform(Decimal())
        ->check(CLI::Range(0, kMaxFaceIndex));
    // One face per occurrence, kept in the order given.
    app.add_option("--fallback", c.fallbacks,
                   "a face (or font file) that draws what the face lacks, at the same size on its\n"
                   "baseline; given more than once, the first that has the character draws it")
        ->option_text("FACE")
        ->allow_extra_args(false);
    // The default "9" passes SizeTenths (90 tenths), so the dereference after parsing holds
    // whether or not -s was given.
    std::string sizeText = "9";
    auto* size = app.add_option("-s,--size", sizeText, "size in points, 8 to 200, with at most one decimal (10.5)")
                     ->check(CLI::Validator(
                         [](const std::string& text) -> std::string {
                             return SizeTenths(text) ? std::string() : "the size is 8 to 200 points, with at most one decimal (such as 10.5)";
                         },
                         "POINTS"))
                     ->capture_default_str();
    // Giving both --pixels and --size is a parse error, because of excludes(size).
    app.add_option("--pixels", c.pixels, "character height in pixels, in place of --size")
        ->transform(Decimal())
        ->check(CLI::Range(1, 2000))
        ->excludes(size);
    app.add_flag("--bold", c.bold, "bold style");
    app.add_flag("--italic", c.italic, "italic style");
    auto* antialias = app.add_option("--antialias", antialiasText,
                                     "grey smoothing: auto (the face's gasp table decides size by size, as\n"
                                     "Windows does), on (grey at every size) or off (black and white)")
                          ->check(Accepts(kAntialias))
                          ->capture_default_str();
    app.add_option("--render", renderText,
                   "gdi: drawn by the rules of Windows GDI, the same on every machine; desktop:\n"
                   "as this desktop's fontconfig settings draw (then --antialias stays auto)")
        ->check(Accepts(kRender))
        ->capture_default_str();
    app.add_flag("-a,--all-characters", c.allCharacters,
                 "every non-blank character of the file (default: the first of each line)");
    app.add_option("--encoding", c.encoding,
                   "how LIST is read: auto, ansi (its bytes as they are), utf-8, utf-16 (with its\n"
                   "byte-order mark) or any name `iconv -l` knows; auto: a byte-order mark decides,\n"
                   "else valid UTF-8 holding non-ASCII text is UTF-8, else ansi (a list that is\n"
                   "not a file is judged by its first line beyond ASCII, at most 64 KiB of it)")
        ->capture_default_str();
    app.add_flag("--code-page-only", c.codePageOnly,
                 "only the characters the ANSI code page holds, as the window draws them:\n"
                 "the others are left out, and those it maps one way (U+301C, U+00A5...)\n"
                 "are drawn and named as their code page twin");
    app.add_flag("-n,--dry-run", c.dryRun,
                 "print the files that would be written (name, tab, character, tab, code point)\n"
                 "and write nothing");
    app.add_option("--manifest", c.manifest,
                   "write a CSV row per glyph to FILE (whole, or not at all; a device, FIFO or\n"
                   "socket as the rows come), - for standard output")
        ->option_text("FILE");
    app.add_flag("--skip-missing", c.skipMissing, "write no file for characters the face lacks");
    app.add_option("--format", formatTexts,
                   "what to write, given more than once for several: bmp (a .bmp file a\n"
                   "character; the default), png (a .png file a character), c (one C header\n"
                   "holding every glyph, see --c-name)")
        ->check(Accepts(kFormat))
        ->allow_extra_args(false);
    // Any value other than 1, 8 or 24 is refused here, so 0 can only be the unset value that
    // BitsFor and CheckOutputOptions test for.
    app.add_option("--bits", c.bits,
                   "bits a pixel: bmp 24 (the colours as drawn; the default), 8 (256 greys) or\n"
                   "1 (white and black); png 24 (opaque RGB), 8 (black, the ink as alpha over\n"
                   "transparent; the default) or 1 (grey), and so the atlas's pages (see --page-ink);\n"
                   "c 8 (the ink, 0 to 255) or 1 (the default)")
        ->transform(Decimal())
        ->check(CLI::IsMember({1, 8, 24}));
    app.add_option("--threshold", c.threshold, "1-bit pixels are ink where their grey (0 black to 255 white) is below this")
        ->transform(Decimal())
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    app.add_option("--crop", cropText,
                   "the columns each glyph keeps over the cell height: ink (its ink), advance\n"
                   "(from the pen to its advance, so spaces and side bearings stay) or cell\n"
                   "(--cell-width columns from the pen)")
        ->check(Accepts(kCrop))
        ->capture_default_str();
    app.add_option("--cell-width", c.cellWidth,
                   "the columns of --crop cell (default: the widest advance of the exported\n"
                   "glyphs, which reads LIST twice, so it must be a file)")
        ->transform(Decimal())
        ->check(CLI::Range(1, 2000));
    app.add_option("--names", namesText,
                   "how files are named: char (after the character: あ.bmp, AA.bmp) or codepoint\n"
                   "(ASCII names after the code point: U+3042.bmp, U+0041.bmp)")
        ->check(Accepts(kNames))
        ->capture_default_str();
    app.add_option("--surface", surfaceText,
                   "the drawing surface: WxH pixels (default 320x240, the window's, which cuts\n"
                   "glyphs larger than about 240 pixels high), or auto: as large as the scan of\n"
                   "each glyph reaches, so that nothing is cut. It takes 4 bytes a pixel: in\n"
                   "IPAGothic about 25 MB at --pixels 1000 and 100 MB at 2000")
        ->check([](const std::string& text) {
            // A check function returning an empty string accepts the text. WxH is held to 1 to
            // kMaxSurfaceSide on each side.
            return ParsePixelSize(text, kMaxSurfaceSide) || text == "auto" ? std::string() : "the surface is auto or WxH, such as 640x480";
        });
    app.add_option("--c-name", c.cName, "the C file NAME.h in the output folder, and the prefix of its names")
        ->option_text("NAME=glyphs");
    app.add_option("--c-layout", cLayoutText,
                   "the C bitmaps' bits: rows (a row at a time, most significant bit leftmost)\n"
                   "or columns (8 rows a byte, least significant bit on top, a byte a column,\n"
                   "as page-addressed displays take them)")
        ->check(Accepts(kCLayout))
        ->capture_default_str();
    app.add_option("--atlas", c.atlas,
                   "pack the glyphs onto PNG pages NAME_0.png, NAME_1.png... in the output folder,\n"
                   "described for game engines in NAME.fnt (AngelCode BMFont); with it, no file a\n"
                   "character unless --format asks for them")
        ->option_text("NAME");
    // This option has no check of its own: its text is parsed after CheckAtlasOptions, so a bad
    // value given without --atlas is reported as needing the atlas.
    app.add_option("--page-size", pageSizeText,
                   "the atlas's pages, width x height, each 1 to 8192; or auto: the smallest\n"
                   "that holds every glyph on one page, sides powers of two from 64 to 4096,\n"
                   "square or twice as wide as high; past 4096x4096, as few pages of it as hold them")
        ->option_text("WxH|auto=512x512");
    app.add_option("--page-ink", pageInkText,
                   "the ink on the atlas's pages: white (8 bits: white, the ink as alpha, which\n"
                   "an engine's tint colours) or black (as the PNG files); --bits 24 and 1 pages\n"
                   "are opaque: white turns them over, white ink on black")
        ->check(Accepts(kPageInk))
        ->capture_default_str();
    app.add_option("--padding", c.padding, "background pixels around each glyph on the atlas (its offsets move with them)")
        ->transform(Decimal())
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    app.add_option("--spacing", c.spacing, "pixels between two glyphs on the atlas")
        ->transform(Decimal())
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    app.add_flag("--kerning", c.kerning, "add to the atlas's descriptor the kerning pairs that the face has among the glyphs");
    app.add_option("--atlas-format", atlasFormatText,
                   "the atlas's descriptor: txt (BMFont text, NAME.fnt), xml (BMFont XML, NAME.fnt)\n"
                   "or json (NAME.json, the fields of the text form)")
        ->check(Accepts(kAtlasFormat))
        ->capture_default_str();
    // The range comes from the engine's spread constants, so a given spread is never 0. 0 stands
    // for no field throughout.
    app.add_option("--distance-field", c.distanceField,
                   "store each glyph as the signed distance field of its outline, SPREAD (2 to 32)\n"
                   "pixels either side of it, its box grown by SPREAD: 128 on the outline,\n"
                   "brighter inside; in the atlas as its ink, in PNG and BMP files as greys (8 bits)")
        ->option_text("SPREAD")
        ->transform(Decimal())
        ->check(CLI::Range(engine::kSmallestSpread, engine::kLargestSpread));
    app.add_option("--sheet", c.sheet,
                   "also draw every glyph on a grid, with its character and code point, in the PNG\n"
                   "file FILE.png (then FILE_1.png... past 4096 pixels), to look a whole export over")
        ->option_text("FILE.png");
    // Decimal before the range means "08" is read as 8.
    app.add_option("-j,--jobs", c.jobs,
                   "workers that draw at the same time (default: one a core this process may use);\n"
                   "the files, the manifest and the messages are those of -j 1, in list order")
        ->transform(Decimal())
        ->check(CLI::Range(1, 256));
    app.add_flag("--list-fonts", c.listFonts, "print the faces that can be used, one a line, and exit");
    app.add_flag("-q,--quiet", c.quiet, "no progress and no summary");
    app.set_version_flag("--version", std::string("inkcast-export ") + kVersion);
    app.footer("Where the files go:\n"
               "  FILE options (--manifest, --sheet) are paths from the current folder; NAME\n"
               "  options (--atlas, --c-name) name files in the output folder.\n"
               "\n"
               "Exit status:\n"
               "  0      every file was written\n"
               "  1      some files could not be written (each is named on standard error),\n"
               "         or standard output could not (\"write error\" says why)\n"
               "  2      bad usage or input: the list cannot be read or is not valid in its\n"
               "         encoding, the output folder is a file or cannot be made, an option is\n"
               "         unknown or out of range, a glyph is larger than a page of the atlas\n"
               "         or, for --distance-field, drawn from a bitmap strike\n"
               "  128+N  stopped by signal N (130: Ctrl-C) between two files; every file\n"
               "         written is whole");
    try {
        // Throws every error as a CLI::ParseError or a subclass of it. The ValidationErrors thrown
        // below are caught the same way.
        app.parse(argc, argv);
        // --chars and --charset, in the order given.
        for (const CLI::Option* option : app.parse_order()) {
            if (option == chars || option == charset) {
                const std::size_t n = static_cast<std::size_t>(
                    std::count_if(c.named.begin(), c.named.end(), [&](const NamedCharacters& x) { return x.set == (option == charset); }));
                c.named.push_back({option == charset, option->results()[n]});
            }
        }
        // --list-fonts needs no characters, so it is the only way to run without LIST, --chars or
        // --charset.
        if (!c.listFonts && c.list.empty() && c.named.empty())
            throw CLI::ValidationError("LIST", "name the characters: a LIST, --chars or --charset");
        // SizeTenths cannot fail here: either the check accepted -s, or the default "9" is used.
        c.sizeTenths = *SizeTenths(sizeText);
        c.antialias = ValueOf(antialiasText, kAntialias);
        c.render = ValueOf(renderText, kRender);
        c.crop = ValueOf(cropText, kCrop);
        c.names = ValueOf(namesText, kNames);
        c.cLayout = ValueOf(cLayoutText, kCLayout);
        c.atlasFormat = ValueOf(atlasFormatText, kAtlasFormat);
        c.pageInk = ValueOf(pageInkText, kPageInk);
        // "auto" lets the surface grow to each glyph's scan. Any other text passed ParsePixelSize
        // in its check, so the dereference holds.
        if (surfaceText == "auto")
            c.surface.automatic = true;
        else if (!surfaceText.empty())
            c.surface.size = *ParsePixelSize(surfaceText, kMaxSurfaceSide);
        // The atlas takes the place of the files of each character, unless they are asked
        // for; each format once, in the order given.
        c.formats.clear();
        // With --atlas and no --format, formats stays empty, so no per-character files are
        // written. Duplicates are dropped: --format png --format png gives one png.
        if (c.atlas.empty() || app.count("--format") > 0) {
            for (const std::string& text : formatTexts) {
                const Format format = ValueOf(text, kFormat);
                if (!Has(c.formats, format))
                    c.formats.push_back(format);
            }
        }
        // Needs c.atlas and the counts of the atlas options only. It comes before the page size is
        // parsed, so its message is the one a user sees first.
        CheckAtlasOptions(c, app);
        c.autoPageSize = pageSizeText == "auto";
        // For auto, the page starts at engine::kAutoPageLargest on both sides, and kMaxPageSide
        // does not apply to it.
        const std::optional<PixelSize> page = c.autoPageSize
            ? PixelSize{engine::kAutoPageLargest, engine::kAutoPageLargest}
            : ParsePixelSize(pageSizeText, kMaxPageSide);
        if (!page)
            throw CLI::ValidationError("--page-size", "\"" + pageSizeText + "\" is not WxH, each side 1 to "
                                                          + std::to_string(kMaxPageSide) + " pixels, such as 512x512, or auto");
        c.pageSize = *page;
        // Runs after formats, bits, crop, atlas and the distance field are all set, since its
        // tests combine them through BitsFor and Has.
        CheckOutputOptions(c, app);
        // On Windows GDI itself draws as the desktop's settings say (DEFAULT_QUALITY).
        if (c.render == Render::Desktop && DESKTOP_QUALITY == DEFAULT_QUALITY)
            throw CLI::ValidationError("--render", "desktop is the Linux build's emulation of the desktop's settings; "
                                                   "on Windows GDI draws as they say with --render gdi (the default)");
        // The message names the option as CLI11 knows it, through get_name().
        if (c.render == Render::Desktop && c.antialias != Antialias::Auto)
            throw CLI::ValidationError(antialias->get_name(),
                                       "--render desktop follows the desktop's own antialias setting; "
                                       "leave out --antialias or use --render gdi");
    } catch (const CLI::CallForHelp& e) {
        // These catches must come before the ParseError one, because CLI11 derives its help and
        // version exceptions from ParseError. app.exit prints the help or version text and gives
        // the code to exit with.
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForAllHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        // Every usage error, whether CLI11's own or a ValidationError thrown above, is printed
        // with the program's name and a pointer to --help, as one write to standard error.
        const std::string text = std::string("inkcast-export: ") + e.what() + "\nRun inkcast-export --help for the options.\n";
        std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
        // kExitUsage, which the help footer gives as status 2.
        return {std::nullopt, kExitUsage};
    }
    // Reached only when parsing and every check succeeded. The caller gets the filled Config with
    // kExitOk.
    return {c, kExitOk};
}

} // namespace cli
