#include "Options.h"

#include "Version.h"

#include <CLI/CLI.hpp>

namespace cli {

ParseResult ParseCommandLine(int argc, char** argv)
{
    Config c;
    CLI::App app {"Turns the characters of a font into bitmap files: one uncompressed 24-bit BMP per\n"
                  "distinct character of LIST, cropped to its ink columns over the full cell height\n"
                  "and named after the character (あ.bmp, AA.bmp for A, colon.bmp for :).",
                  "inkcast-export"};
    app.add_option("LIST", c.list,
                   "the character list: a text file, pipe or device, - for standard input;\n"
                   "read once, as it comes");
    app.add_option("-o,--output", c.output,
                   "output folder (default: the list file's folder; needed for -, pipes and devices)");
    app.add_option("-f,--font", c.face, "face name, \"@\" in front for the vertical form")->capture_default_str();
    auto* size = app.add_option("-s,--size", c.size, "size in points, 8 to 200")
                     ->check(CLI::Range(8, 200))
                     ->capture_default_str();
    app.add_option("--pixels", c.pixels, "character height in pixels, in place of --size")
        ->check(CLI::Range(1, 2000))
        ->excludes(size);
    app.add_flag("--bold", c.bold, "bold style");
    app.add_flag("--italic", c.italic, "italic style");
    auto* antialias = app.add_option("--antialias", c.antialias,
                                     "grey smoothing: auto (the face's gasp table decides size by size, as\n"
                                     "Windows does), on (grey at every size) or off (black and white)")
                          ->check(CLI::IsMember({"auto", "on", "off"}))
                          ->capture_default_str();
    app.add_option("--render", c.render,
                   "gdi: drawn by the rules of Windows GDI, the same on every machine; desktop:\n"
                   "as this desktop's fontconfig settings draw (then --antialias stays auto)")
        ->check(CLI::IsMember({"gdi", "desktop"}))
        ->capture_default_str();
    app.add_flag("-a,--all-characters", c.allCharacters,
                 "every non-blank character of the file (default: the first of each line)");
    app.add_option("--encoding", c.encoding,
                   "how LIST is read: auto, ansi (its bytes as they are), utf-8, utf-16 (with its\n"
                   "byte-order mark) or any name `iconv -l` knows; auto: a byte-order mark decides,\n"
                   "else valid UTF-8 holding non-ASCII text is UTF-8, else ansi (a list that is\n"
                   "not a file is judged by its start)")
        ->capture_default_str();
    app.add_flag("-n,--dry-run", c.dryRun,
                 "print the files that would be written (name, tab, character, tab, code point)\n"
                 "and write nothing");
    app.add_option("--manifest", c.manifest,
                   "write a CSV row per file to FILE (whole, or not at all), - for standard output")
        ->option_text("FILE");
    app.add_flag("--skip-missing", c.skipMissing, "write no file for characters the face lacks");
    app.add_flag("--list-fonts", c.listFonts, "print the faces that can be used, one a line, and exit");
    app.add_flag("-q,--quiet", c.quiet, "no progress and no summary");
    app.set_version_flag("--version", std::string("inkcast-export ") + kVersion);
    app.footer("Exit status:\n"
               "  0  every file was written\n"
               "  1  some files could not be written (each is named on standard error)\n"
               "  2  bad usage or input: the list cannot be read or is not valid in its\n"
               "     encoding, the output folder does not exist, an option is unknown or out of\n"
               "     range\n"
               "  128+N  stopped by signal N (130: Ctrl-C) between two files; every file\n"
               "     written is whole");
    try {
        app.parse(argc, argv);
        if (!c.listFonts && c.list.empty())
            throw CLI::RequiredError("LIST");
        if (c.render == "desktop" && c.antialias != "auto")
            throw CLI::ValidationError(antialias->get_name(),
                                       "--render desktop follows the desktop's own antialias setting; "
                                       "leave out --antialias or use --render gdi");
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        if (status != 0)
            std::cerr << "Run inkcast-export --help for the options.\n";
        return {std::nullopt, status == 0 ? kExitOk : kExitUsage};
    }
    return {c, kExitOk};
}

} // namespace cli
