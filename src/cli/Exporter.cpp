#include "Exporter.h"

#include "Classes.h"
#include "CodePage.h"
#include "Collector.h"
#include "CrtStream.h"
#include "FontCatalog.h"
#include "GlyphExporter.h"
#include "GlyphSurface.h"
#include "Graphics.h"
#include "ListText.h"
#include "ProgressMeter.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace cli {

namespace {

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::string CodePointText(const std::string& utf8)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", FirstCodePoint(utf8));
    return buf;
}

/// A field of the manifest, quoted where CSV needs it.
std::string Csv(const std::string& field)
{
    if (field.find_first_of(",\"\n\r") == std::string::npos)
        return field;
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct Counts {
    int written = 0; ///< or, in a dry run, that would be written
    int noInk = 0;
    int missing = 0;
    int unnamed = 0;
    int failed = 0;
};

} // namespace

int ListFonts(std::ostream& out)
{
    for (const std::string& name : FontCatalog::Installed().ListedNames())
        out << name << '\n';
    return kExitOk;
}

int RunExport(const Config& config, std::ostream& out, std::ostream& err, bool progress)
{
    std::ifstream listIn(config.list, std::ios::binary);
    if (!listIn || DirectoryExists(config.list)) {
        err << "inkcast-export: cannot read the list file \"" << config.list << "\": "
            << (DirectoryExists(config.list) ? "it is a folder" : std::strerror(errno)) << ". Check the path.\n";
        return kExitUsage;
    }
    const std::string raw((std::istreambuf_iterator<char>(listIn)), std::istreambuf_iterator<char>());
    if (!config.output.empty() && !DirectoryExists(config.output)) {
        err << "inkcast-export: the output folder \"" << config.output
            << "\" does not exist. Create it, or choose another with -o.\n";
        return kExitUsage;
    }
    if (!FontCatalog::Matching(config.face).Installed(config.face)) {
        err << "inkcast-export: no installed face is named \"" << config.face
            << "\". See inkcast-export --list-fonts for the faces.\n";
        return kExitUsage;
    }
    if (!LogFontFaceName(config.face)) {
        err << "inkcast-export: the face \"" << config.face << "\" has no name that code page " << GetACP()
            << " can hold in 31 bytes, so no font can be made of it. Choose another face.\n";
        return kExitUsage;
    }
    std::string decodeError;
    const auto text = DecodeList(raw, config.encoding, decodeError);
    if (!text) {
        err << "inkcast-export: " << config.list << ": " << decodeError << ".\n";
        return kExitUsage;
    }
    for (const DroppedCharacter& d : text->dropped) {
        err << config.list << ":" << d.line << ":" << d.column << ": " << d.character << " ("
            << CodePointText(d.character) << ") has no form in code page " << GetACP() << "; left out\n";
    }

    std::unique_ptr<crt::Stream, int (*)(crt::Stream*)> list(
        text->encoding == "ansi" ? crt::fopen(config.list.c_str(), "rt") : crt::OpenMemory(text->ansi, "rt"), crt::fclose);
    if (!list) {
        err << "inkcast-export: cannot read the list file \"" << config.list << "\": " << std::strerror(errno) << ".\n";
        return kExitUsage;
    }
    TStringList charList;
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    while (engine::CollectStep(list.get(), config.allCharacters, line, character, charList) != engine::Collected::End) {
    }

    std::ofstream manifestFile;
    std::ostream* manifest = nullptr;
    if (!config.manifest.empty()) {
        if (config.manifest == "-") {
            manifest = &out;
        } else {
            manifestFile.open(config.manifest, std::ios::binary | std::ios::trunc);
            if (!manifestFile) {
                err << "inkcast-export: cannot write the manifest \"" << config.manifest << "\": " << std::strerror(errno)
                    << ".\n";
                return kExitUsage;
            }
            manifest = &manifestFile;
        }
        *manifest << "file,character,code_point,bytes,left,width,height,ascent,descent,advance,missing\n";
    }

    TFont font;
    font.SetName(config.face);
    if (config.pixels > 0)
        font.SetHeight(-config.pixels);
    else
        font.SetSize(config.size);
    font.SetStyle((config.bold ? TFontStyles {fsBold} : 0u) | (config.italic ? TFontStyles {fsItalic} : 0u));
    font.SetCharset(SHIFTJIS_CHARSET);
    const bool vertical = IsVerticalFaceName(config.face);

    OffscreenSurface surface(engine::kSurfaceWidth, engine::kSurfaceHeight);
    if (!surface.Valid() || font.Handle() == nullptr) {
        err << "inkcast-export: cannot make the drawing surface or the font \"" << config.face << "\".\n";
        return kExitUsage;
    }
    HDC dc = surface.Canvas().Handle();
    SelectObject(dc, font.Handle());
    const engine::GlyphPlacement placement{surface.Area(), 0, 0, clWhite};
    engine::ExportSettings settings;
    settings.findMissing = true;
    settings.skipMissing = config.skipMissing;
    settings.measureAdvance = manifest != nullptr;
    engine::BitmapFiles files(config.output, config.list, config.dryRun);

    Counts counts;
    ProgressMeter meter(err, charList.Count(), progress && !config.quiet);
    for (int i = 0; i < charList.Count(); ++i) {
        meter.Step();
        const std::optional<std::string> read = engine::ReadBack(charList.Strings(i));
        if (!read)
            continue;
        const std::string& c = *read;
        const engine::GlyphReport report = engine::ExportGlyph(surface.Canvas(), dc, vertical, c, placement, files, settings);
        if (report.missing)
            ++counts.missing;
        if (report.outcome == engine::GlyphOutcome::FolderMissing) {
            // The rest would fail alike: one message instead of one per Character.
            ++counts.failed;
            meter.Message("inkcast-export: the output folder \"" + ExtractFileDir(report.path)
                          + "\" no longer exists; stopped after " + std::to_string(counts.written) + " files\n");
            break;
        }
        const std::string shown = AnsiToUtf8(c).value_or("");
        switch (report.outcome) {
        case engine::GlyphOutcome::NoMetrics:
        case engine::GlyphOutcome::NoInk:
            ++counts.noInk;
            continue;
        case engine::GlyphOutcome::Lacking:
            continue;
        case engine::GlyphOutcome::NoName:
            ++counts.unnamed;
            meter.Message("inkcast-export: no file name can be made for the character " + Hex(c)
                          + " (bytes in hex); passed over\n");
            continue;
        case engine::GlyphOutcome::OutOfMemory:
            ++counts.failed;
            meter.Message("inkcast-export: not enough memory for the file of the character " + Hex(c)
                          + " (bytes in hex)\n");
            continue;
        case engine::GlyphOutcome::Failed:
            ++counts.failed;
            meter.Message("inkcast-export: cannot write \"" + report.path + "\": " + report.error.message() + "\n");
            continue;
        case engine::GlyphOutcome::FolderMissing:
        case engine::GlyphOutcome::Written:
            break;
        }
        ++counts.written;
        if (config.dryRun)
            out << report.path << '\t' << shown << '\t' << CodePointText(shown) << '\n';
        if (manifest != nullptr) {
            const engine::GlyphCrop& crop = *report.crop;
            const TEXTMETRICA& m = report.metrics;
            *manifest << Csv(report.path) << ',' << Csv(shown) << ',' << CodePointText(shown) << ',' << Hex(c) << ','
                      << crop.left << ',' << crop.width << ',' << crop.height << ',' << m.tmAscent << ','
                      << m.tmDescent << ',' << report.advance << ',' << (report.missing ? "yes" : "no") << '\n';
        }
    }
    meter.Finish();
    if (manifestFile.is_open()) {
        manifestFile.close();
        if (!manifestFile) {
            err << "inkcast-export: cannot write the manifest \"" << config.manifest << "\".\n";
            ++counts.failed;
        }
    }

    if (!config.quiet) {
        err << (config.dryRun ? "files to write: " : "files written: ") << counts.written << "; no ink: " << counts.noInk
            << "; lacking from the face: " << counts.missing << (config.skipMissing ? " (skipped)" : "")
            << "; no file name: " << counts.unnamed << "; failed: " << counts.failed << '\n';
    }
    return counts.failed > 0 ? kExitWriteFailed : kExitOk;
}

} // namespace cli
