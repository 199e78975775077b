#include "Exporter.h"

#include "Classes.h"
#include "CodePage.h"
#include "Collector.h"
#include "CrtStream.h"
#include "FontCatalog.h"
#include "GlyphExporter.h"
#include "GlyphSurface.h"
#include "Graphics.h"
#include "Interrupt.h"
#include "ListInput.h"
#include "ListText.h"
#include "Manifest.h"
#include "ProgressMeter.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <strings.h>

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
    std::snprintf(buf, sizeof buf, "U+%04X", engine::FirstCodePoint(utf8));
    return buf;
}

/// Writes `text` with one write.
void Say(std::ostream& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
}

/// Says that a signal stopped the export; the status to exit with: 128 and the signal.
int Stopped(std::ostream& err, int written)
{
    Say(err, std::string("inkcast-export: stopped by ") + StopSignalName(StopSignal()) + " after " + std::to_string(written)
                 + " files; every file written is whole.\n");
    return 128 + StopSignal();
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
    const std::string listName = config.list == "-" ? "standard input" : config.list;
    std::string problem;
    const std::optional<ListKind> kind = ListInput::KindOf(config.list, problem);
    if (!kind) {
        Say(err, "inkcast-export: cannot read the list file \"" + config.list + "\": " + problem + ". Check the path.\n");
        return kExitUsage;
    }
    if (*kind == ListKind::Stream && config.output.empty()) {
        Say(err, "inkcast-export: " + listName + " is not a file in a folder, so the glyphs need one: name it with -o.\n");
        return kExitUsage;
    }
    if (!config.output.empty() && !DirectoryExists(config.output)) {
        Say(err, "inkcast-export: the output folder \"" + config.output
                     + "\" does not exist. Create it, or choose another with -o.\n");
        return kExitUsage;
    }
    if (!FontCatalog::Matching(config.face).Installed(config.face)) {
        Say(err, "inkcast-export: no installed face is named \"" + config.face
                     + "\". See inkcast-export --list-fonts for the faces.\n");
        return kExitUsage;
    }
    if (!LogFontFaceName(config.face)) {
        Say(err, "inkcast-export: the face \"" + config.face + "\" has no name that code page " + std::to_string(GetACP())
                     + " can hold in 31 bytes, so no font can be made of it. Choose another face.\n");
        return kExitUsage;
    }
    const std::unique_ptr<ListInput> list = ListInput::Open(config.list, config.encoding, problem);
    if (StopSignal() != 0)
        return Stopped(err, 0);
    if (!list) {
        Say(err, "inkcast-export: " + (problem.rfind(config.list + ":", 0) == 0 ? problem : listName + ": " + problem) + ".\n");
        return kExitUsage;
    }

    std::unique_ptr<Manifest> manifest;
    if (!config.manifest.empty()) {
        manifest = std::make_unique<Manifest>(config.manifest, out);
        if (manifest->Error()) {
            Say(err, "inkcast-export: cannot write the manifest \"" + config.manifest + "\": " + manifest->Error().message() + ".\n");
            return kExitUsage;
        }
    }

    TFont font;
    font.SetName(config.face);
    if (config.pixels > 0)
        font.SetHeight(-config.pixels);
    else
        font.SetSize(config.size);
    font.SetStyle((config.bold ? TFontStyles {fsBold} : 0u) | (config.italic ? TFontStyles {fsItalic} : 0u));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetQuality(config.render == "desktop" ? fqDesktop
                        : config.antialias == "on" ? fqAntialiased
                        : config.antialias == "off" ? fqNonAntialiased
                                                    : fqDefault);
    const bool vertical = IsVerticalFaceName(config.face);

    OffscreenSurface surface(engine::kSurfaceWidth, engine::kSurfaceHeight);
    if (!surface.Valid() || font.Handle() == nullptr) {
        Say(err, "inkcast-export: cannot make the drawing surface or the font \"" + config.face + "\".\n");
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

    // Each Character is exported when it is first met in the list, in the order and with
    // the bytes that collecting the whole list first would give.
    Counts counts;
    ProgressMeter meter(err, progress && !config.quiet);
    TStringList charList;
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    for (std::uint64_t step = 0; StopSignal() == 0; ++step) {
        const engine::Collected collected = engine::CollectStep(list->Stream(), config.allCharacters, line, character, charList);
        for (const engine::DroppedCharacter& d : list->Decoder().HasDropped() ? list->Decoder().TakeDropped() : std::vector<engine::DroppedCharacter>()) {
            meter.Message(listName + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.character + " ("
                          + CodePointText(d.character) + ") has no form in code page " + std::to_string(GetACP())
                          + "; left out\n");
        }
        if (collected == engine::Collected::End)
            break;
        if (step % 4096 == 0)
            meter.Update(counts.written, list->Done());
        if (collected != engine::Collected::New)
            continue;
        const std::optional<std::string> read = engine::ReadBack(character);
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
        meter.Update(counts.written, list->Done());
        if (config.dryRun)
            Say(out, report.path + '\t' + shown + '\t' + CodePointText(shown) + '\n');
        if (manifest) {
            const engine::GlyphCrop& crop = *report.crop;
            const TEXTMETRICA& m = report.metrics;
            manifest->Row({report.path, shown, CodePointText(shown), Hex(c), std::to_string(crop.left),
                           std::to_string(crop.width), std::to_string(crop.height), std::to_string(m.tmAscent),
                           std::to_string(m.tmDescent), std::to_string(report.advance), report.missing ? "yes" : "no"});
        }
    }
    meter.Finish();

    int status = counts.failed > 0 ? kExitWriteFailed : kExitOk;
    if (const std::optional<engine::ListError>& bad = list->Decoder().Error(); bad && StopSignal() == 0) {
        const bool guessed = ::strcasecmp(config.encoding.c_str(), "auto") == 0;
        Say(err, "inkcast-export: " + engine::ListErrorText(listName, *bad)
                     + (guessed ? "; the start of the list was read as " + list->Decoder().Encoding()
                                      + ", so the rest must be too: name its encoding with --encoding"
                                : std::string())
                     + ". The list stops there.\n");
        status = kExitUsage;
    } else if (list->ReadError() && StopSignal() == 0) {
        Say(err, "inkcast-export: cannot read the list file \"" + config.list + "\": " + list->ReadError().message() + ".\n");
        status = kExitUsage;
    }
    if (manifest) {
        if (const std::error_code error = manifest->Commit()) {
            Say(err, "inkcast-export: cannot write the manifest \"" + config.manifest + "\": " + error.message()
                         + "; it is left as it was.\n");
            status = std::max(status, static_cast<int>(kExitWriteFailed));
        }
    }
    if (!config.quiet) {
        Say(err, std::string(config.dryRun ? "files to write: " : "files written: ") + std::to_string(counts.written)
                     + "; no ink: " + std::to_string(counts.noInk) + "; lacking from the face: " + std::to_string(counts.missing)
                     + (config.skipMissing ? " (skipped)" : "") + "; no file name: " + std::to_string(counts.unnamed)
                     + "; failed: " + std::to_string(counts.failed) + '\n');
    }
    return StopSignal() != 0 ? Stopped(err, counts.written) : status;
}

} // namespace cli
