#pragma once
/// The command line of inkcast-export: every option in one plain struct, parsed in
/// one place.

#include <optional>
#include <string>

namespace cli {

/// Exit statuses.
enum ExitStatus : int {
    kExitOk = 0,        ///< every file written
    kExitWriteFailed = 1, ///< some files could not be written
    kExitUsage = 2,     ///< bad usage or input
};

/// What the user asked for.
struct Config {
    std::string list;           ///< the character list file
    std::string output;         ///< output folder; empty: the list file's folder
    std::string face = "ＭＳ Ｐゴシック"; ///< face name, "@" for the vertical form
    int size = 9;               ///< size in points
    int pixels = 0;             ///< character height in pixels; 0: use size
    bool bold = false;
    bool italic = false;
    std::string antialias = "auto"; ///< auto (the face's gasp table decides), on or off
    std::string render = "gdi";     ///< gdi (GDI's rules) or desktop (fontconfig's settings)
    bool allCharacters = false; ///< every non-blank character, not the first of each line
    std::string encoding = "auto";
    bool dryRun = false;
    std::string manifest;       ///< CSV file, "-" for standard output; empty: none
    bool skipMissing = false;
    bool listFonts = false;
    bool quiet = false;
};

/// The parsed command line, or the status to exit with at once (help and version
/// were printed, or a usage error was reported on standard error).
struct ParseResult {
    std::optional<Config> config;
    int exitStatus = kExitOk;
};

/// Parses the arguments of inkcast-export.
ParseResult ParseCommandLine(int argc, char** argv);

} // namespace cli
