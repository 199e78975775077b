#include "Exporter.h"

#include "Classes.h"
#include "CodePage.h"
#include "Collector.h"
#include "ContactSheet.h"
#include "CrtStream.h"
#include "CSourceFile.h"
#include "FontCatalog.h"
#include "GlyphExporter.h"
#include "GlyphFiles.h"
#include "GlyphSurface.h"
#include "Graphics.h"
#include "Interrupt.h"
#include "ListInput.h"
#include "ListText.h"
#include "Manifest.h"
#include "ProgressMeter.h"
#include "SysUtils.h"
#include "TextureAtlas.h"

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
    int glyphs = 0;  ///< handed to the outputs
    int written = 0; ///< files, or, in a dry run, that would be written
    int noInk = 0;
    int missing = 0;
    int unnamed = 0;
    int failed = 0;
};

/// The outputs `config` asks for, the BMP files first: the manifest names the first
/// output's file. The atlas asks `dc`, which holds the font, for its kerning pairs.
std::unique_ptr<engine::OutputList> MakeOutputs(const Config& config, HDC dc)
{
    std::vector<std::string> formats = config.formats;
    std::stable_partition(formats.begin(), formats.end(), [](const std::string& f) { return f == "bmp"; });
    auto outputs = std::make_unique<engine::OutputList>();
    for (const std::string& format : formats) {
        const engine::PixelDepth depth{BitsFor(config, format), config.threshold};
        if (format == "bmp") {
            outputs->Add(std::make_unique<engine::BitmapFiles>(config.output, config.list, config.dryRun, depth));
        } else if (format == "png") {
            outputs->Add(std::make_unique<engine::PngFiles>(config.output, config.list, config.dryRun, depth));
        } else {
            const engine::CLayout layout = config.cLayout == "columns" ? engine::CLayout::Columns : engine::CLayout::Rows;
            outputs->Add(std::make_unique<engine::CSourceFile>(config.output, config.list,
                                                               engine::CSourceOptions{config.cName, depth, layout}, config.dryRun));
        }
    }
    if (!config.atlas.empty()) {
        const engine::BmFontForm form = config.atlasFormat == "xml"    ? engine::BmFontForm::Xml
                                        : config.atlasFormat == "json" ? engine::BmFontForm::Json
                                                                       : engine::BmFontForm::Text;
        const engine::AtlasOptions atlas{config.atlas,  config.pageWidth, config.pageHeight, config.padding,
                                         config.spacing, engine::PixelDepth{BitsFor(config, "png"), config.threshold},
                                         form,          config.face,       config.kerning ? dc : nullptr};
        outputs->Add(std::make_unique<engine::TextureAtlas>(config.output, config.list, atlas, config.dryRun));
    }
    if (!config.sheet.empty())
        outputs->Add(std::make_unique<engine::ContactSheet>(config.sheet, config.dryRun));
    return outputs;
}

/// Counts what became of a file of the Character `c` (ANSI bytes; empty for a file of
/// every glyph) and names the file on `meter` when it could not be written; in a dry
/// run, prints the file with its Character (`shown`, UTF-8) to `out`.
void Tally(const engine::OutputResult& result, const std::string& c, const std::string& shown, const Config& config,
           Counts& counts, ProgressMeter& meter, std::ostream& out)
{
    switch (result.outcome) {
    case engine::GlyphOutcome::Written:
    case engine::GlyphOutcome::Gathered:
        if (result.outcome == engine::GlyphOutcome::Written)
            ++counts.written;
        if (config.dryRun && !shown.empty())
            Say(out, result.path + '\t' + shown + '\t' + CodePointText(shown) + '\n');
        break;
    case engine::GlyphOutcome::OutOfMemory:
        ++counts.failed;
        meter.Message("inkcast-export: not enough memory for "
                      + (result.path.empty() ? "the file of the character " + Hex(c) + " (bytes in hex)" : "\"" + result.path + "\"")
                      + "\n");
        break;
    case engine::GlyphOutcome::Failed:
        ++counts.failed;
        meter.Message("inkcast-export: cannot write \"" + result.path + "\": " + result.error.message() + "\n");
        break;
    case engine::GlyphOutcome::FolderMissing:
        ++counts.failed;
        break;
    case engine::GlyphOutcome::NoMetrics:
    case engine::GlyphOutcome::NoInk:
    case engine::GlyphOutcome::Lacking:
    case engine::GlyphOutcome::NoName:
    case engine::GlyphOutcome::TooLarge:
        break;
    }
}

/// The widest advance of the Characters of the list that `settings` will export, the
/// list read a first time to its end (or a stop signal) with the font selected into
/// `dc`: the default cell of --crop cell. Nothing, with `problem` set, when the list
/// cannot be opened again.
std::optional<int> WidestAdvance(const Config& config, HDC dc, const engine::ExportSettings& settings, std::string& problem)
{
    const std::unique_ptr<ListInput> list = ListInput::Open(config.list, config.encoding, problem);
    if (!list)
        return std::nullopt;
    TStringList charList;
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    int widest = 1;
    for (engine::Collected collected; StopSignal() == 0
         && (collected = engine::CollectStep(list->Stream(), config.allCharacters, line, character, charList))
             != engine::Collected::End;) {
        if (list->Decoder().HasDropped())
            list->Decoder().TakeDropped();
        const std::optional<std::string> read = collected == engine::Collected::New ? engine::ReadBack(character) : std::nullopt;
        if (const std::optional<int> advance = read ? engine::MeasureGlyph(dc, *read, settings) : std::nullopt)
            widest = std::max(widest, *advance);
    }
    return widest;
}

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
    if (*kind == ListKind::Stream && config.crop == "cell" && config.cellWidth == 0) {
        Say(err, "inkcast-export: --crop cell without --cell-width takes the widest advance of the glyphs, which needs "
                     + listName + " read twice, and it can be read once: give the cell's width with --cell-width.\n");
        return kExitUsage;
    }
    if (!config.output.empty() && !DirectoryExists(config.output)) {
        Say(err, "inkcast-export: the output folder \"" + config.output
                     + "\" does not exist. Create it, or choose another with -o.\n");
        return kExitUsage;
    }
    if (const std::string folder = ExtractFileDir(config.sheet); !folder.empty() && !DirectoryExists(folder)) {
        Say(err, "inkcast-export: the folder of the sheet \"" + config.sheet + "\" does not exist. Create it, or choose another.\n");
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
    settings.measureAdvance = manifest != nullptr || std::find(config.formats.begin(), config.formats.end(), "c") != config.formats.end()
        || !config.atlas.empty();
    settings.crop = config.crop == "advance" ? engine::CropMode::Advance
                    : config.crop == "cell"  ? engine::CropMode::Cell
                                             : engine::CropMode::Ink;
    settings.cellWidth = config.cellWidth;
    if (settings.crop == engine::CropMode::Cell && settings.cellWidth == 0) {
        const std::optional<int> widest = WidestAdvance(config, dc, settings, problem);
        if (StopSignal() != 0)
            return Stopped(err, 0);
        if (!widest) {
            Say(err, "inkcast-export: " + (problem.rfind(config.list + ":", 0) == 0 ? problem : listName + ": " + problem) + ".\n");
            return kExitUsage;
        }
        settings.cellWidth = *widest;
    }
    const std::unique_ptr<engine::OutputList> outputs = MakeOutputs(config, dc);

    // Each Character is exported when it is first met in the list, in the order and with
    // the bytes that collecting the whole list first would give.
    Counts counts;
    bool folderGone = false;
    bool tooLarge = false;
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
            meter.Update(counts.glyphs, list->Done());
        if (collected != engine::Collected::New)
            continue;
        const std::optional<std::string> read = engine::ReadBack(character);
        if (!read)
            continue;
        const std::string& c = *read;
        const engine::GlyphReport report = engine::ExportGlyph(surface.Canvas(), dc, vertical, c, placement, *outputs, settings);
        if (report.missing)
            ++counts.missing;
        if (report.outcome == engine::GlyphOutcome::NoMetrics || report.outcome == engine::GlyphOutcome::NoInk) {
            ++counts.noInk;
            continue;
        }
        if (report.outcome == engine::GlyphOutcome::Lacking)
            continue;
        const std::string shown = AnsiToUtf8(c).value_or("");
        ++counts.glyphs;
        for (const engine::OutputResult& result : report.results)
            Tally(result, c, shown, config, counts, meter, out);
        const auto anyFile = [&report](engine::GlyphOutcome outcome) {
            return std::any_of(report.results.begin(), report.results.end(),
                               [outcome](const engine::OutputResult& r) { return r.outcome == outcome; });
        };
        if (anyFile(engine::GlyphOutcome::NoName)) {
            ++counts.unnamed;
            meter.Message("inkcast-export: no file name can be made for the character " + Hex(c)
                          + " (bytes in hex); passed over\n");
        }
        if (anyFile(engine::GlyphOutcome::FolderMissing)) {
            // The rest would fail alike: one message instead of one per Character.
            folderGone = true;
            meter.Message("inkcast-export: the output folder \"" + ExtractFileDir(report.path)
                          + "\" no longer exists; stopped after " + std::to_string(counts.written) + " files\n");
            break;
        }
        if (anyFile(engine::GlyphOutcome::TooLarge)) {
            // No atlas can be made of these pages: nothing more is drawn for it.
            tooLarge = true;
            const SIZE needs = engine::AtlasRectangle(*report.crop, config.padding);
            const std::string size = std::to_string(needs.cx) + "x" + std::to_string(needs.cy);
            meter.Message("inkcast-export: the glyph of " + shown + " (" + CodePointText(shown) + ") needs " + size
                          + " pixels on the atlas with its padding, more than a page of " + config.pageSize
                          + ": give a --page-size of at least " + size + "\n");
            break;
        }
        meter.Update(counts.glyphs, list->Done());
        if (manifest && (report.outcome == engine::GlyphOutcome::Written || report.outcome == engine::GlyphOutcome::Gathered)) {
            const engine::GlyphCrop& crop = *report.crop;
            const TEXTMETRICA& m = report.metrics;
            manifest->Row({report.path, shown, CodePointText(shown), Hex(c), std::to_string(crop.left),
                           std::to_string(crop.width), std::to_string(crop.height), std::to_string(m.tmAscent),
                           std::to_string(m.tmDescent), std::to_string(report.advance), report.missing ? "yes" : "no"});
        }
    }
    // A file that gathers every glyph is written only after a whole export: a stop leaves
    // the file of its name as it was.
    if (!folderGone && !tooLarge && StopSignal() == 0) {
        for (const engine::OutputResult& result : outputs->Finish())
            Tally(result, "", "", config, counts, meter, out);
    }
    meter.Finish();

    int status = tooLarge ? kExitUsage : counts.failed > 0 ? kExitWriteFailed : kExitOk;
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
