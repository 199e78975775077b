#include "Exporter.h"

#include "CharacterFeed.h"
#include "DrawingPool.h"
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

/// The code point of the first character of `utf8`, as U+XXXX.
std::string CodePointText(const std::string& utf8)
{
    return CodePointName(engine::FirstCodePoint(utf8));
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
    int written = 0; ///< files, or, in a dry run, that would be written
    int noInk = 0;
    int missing = 0;
    int unnamed = 0;
    int failed = 0;
    int atEdge = 0;  ///< glyphs whose ink reached the edge of the surface
};

/// The outputs `config` asks for, the BMP files first: the manifest names the first
/// output's file. The atlas asks `dc`, which holds the font, for its kerning pairs.
std::unique_ptr<engine::OutputList> MakeOutputs(const Config& config, HDC dc)
{
    std::vector<std::string> formats = config.formats;
    std::stable_partition(formats.begin(), formats.end(), [](const std::string& f) { return f == "bmp"; });
    const engine::GlyphNaming naming = config.names == "codepoint" ? engine::GlyphNaming::CodePoint : engine::GlyphNaming::Character;
    auto outputs = std::make_unique<engine::OutputList>();
    for (const std::string& format : formats) {
        const engine::PixelDepth depth{BitsFor(config, format), config.threshold};
        if (format == "bmp") {
            outputs->Add(std::make_unique<engine::BitmapFiles>(config.output, config.list, config.dryRun, depth, naming));
        } else if (format == "png") {
            outputs->Add(std::make_unique<engine::PngFiles>(config.output, config.list, config.dryRun, depth, naming));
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

/// What a reading of the Characters before the export found.
struct Survey {
    int characters = 0; ///< how many the export will meet
    int widest = 1;     ///< the widest advance among them, when it was measured
};

/// Meets every Character that `config` names a first time (up to a stop signal) in a feed
/// of its own, counting them and, with `measure`, measuring their advance with the font
/// selected into `dc`. Nothing, with `problem` set, when they cannot be read again.
std::optional<Survey> SurveyCharacters(const Config& config, HDC dc, const engine::ExportSettings& settings, bool measure,
                                       std::string& problem)
{
    const std::unique_ptr<CharacterFeed> feed = CharacterFeed::Open(config, problem);
    if (!feed)
        return std::nullopt;
    Survey survey;
    while (const std::optional<std::string> c = feed->Next([](const std::string&) {}, [] {})) {
        ++survey.characters;
        if (!measure)
            continue;
        if (const std::optional<int> advance = engine::MeasureGlyph(dc, *c, settings))
            survey.widest = std::max(survey.widest, *advance);
    }
    return survey;
}

/// Whether `name` is meant as a font file rather than a face name: it names a file, or
/// has a font file's ending or a folder in it.
bool IsFontFileName(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0)
        return S_ISREG(st.st_mode);
    const std::size_t dot = name.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
    return name.find('/') != std::string::npos || ::strcasecmp(ending.c_str(), ".ttf") == 0
        || ::strcasecmp(ending.c_str(), ".otf") == 0 || ::strcasecmp(ending.c_str(), ".ttc") == 0;
}

/// The face name that `asked` (-f or --fallback) draws with: a face's name, or the family
/// of face `index` of a font file, which is made a face of this run alone; "@" kept.
/// Nothing, with `problem` set, when no font can be made of it.
std::optional<std::string> FaceOf(const std::string& asked, int index, std::string& problem)
{
    const std::string prefix = IsVerticalFaceName(asked) ? "@" : "";
    const std::string plain(HorizontalFaceName(asked));
    std::string name = asked;
    if (IsFontFileName(plain)) {
        const std::optional<std::string> family = AddPrivateFontFile(plain, index, problem);
        if (!family) {
            problem = "cannot use the font file \"" + plain + "\": " + (::access(plain.c_str(), F_OK) == 0 ? problem : std::strerror(errno)) + ".";
            return std::nullopt;
        }
        name = prefix + *family;
    }
    const FontCatalog catalog = FontCatalog::Matching(name);
    if (!catalog.Installed(name)) {
        if (!prefix.empty() && catalog.Installed(std::string(HorizontalFaceName(name))))
            problem = "the face \"" + std::string(HorizontalFaceName(name)) + "\" has no vertical forms, so there is no \"" + name
                + "\"; without \"@\" it sets horizontal text.";
        else
            problem = "no installed face is named \"" + name + "\". See inkcast-export --list-fonts for the faces.";
        return std::nullopt;
    }
    if (!LogFontFaceName(name)) {
        problem = "the face \"" + name + "\" has no name that code page " + std::to_string(GetACP())
            + " can hold in 31 bytes, so no font can be made of it. Choose another face.";
        return std::nullopt;
    }
    return name;
}

/// The font of `face` at the size, style and rendering that `config` asks for.
std::unique_ptr<TFont> FontFor(const std::string& face, const Config& config)
{
    auto font = std::make_unique<TFont>();
    font->SetName(face);
    font->SetHeight(config.pixels > 0 ? -config.pixels : -MulDiv(config.sizeTenths, TFont::PixelsPerInch, 72 * 10));
    font->SetStyle((config.bold ? TFontStyles {fsBold} : 0u) | (config.italic ? TFontStyles {fsItalic} : 0u));
    font->SetCharset(SHIFTJIS_CHARSET);
    font->SetQuality(config.render == "desktop" ? fqDesktop
                         : config.antialias == "on" ? fqAntialiased
                         : config.antialias == "off" ? fqNonAntialiased
                                                     : fqDefault);
    return font;
}

/// The size of the drawing surface: the window's, the one asked for, or (auto) the whole
/// doubled region that the scan of a glyph of `font` reaches.
std::optional<std::pair<int, int>> SurfaceFor(const Config& config, TFont& font, bool vertical)
{
    if (config.surface.empty())
        return std::make_pair(engine::kSurfaceWidth, engine::kSurfaceHeight);
    if (config.surface != "auto")
        return SurfaceSize(config.surface);
    OffscreenSurface probe(1, 1);
    TEXTMETRICA m{};
    if (!probe.Valid() || SelectObject(probe.Canvas().Handle(), font.Handle()) == nullptr
        || !GetTextMetricsA(probe.Canvas().Handle(), &m))
        return std::nullopt;
    const int rows = vertical ? m.tmMaxCharWidth : m.tmHeight;
    const int columns = vertical ? m.tmHeight : m.tmMaxCharWidth;
    return std::make_pair(std::max(1, 2 * columns), std::max(1, 2 * rows));
}

/// The manifest's word for what became of a glyph.
std::string OutcomeWord(const engine::GlyphReport& report, bool dryRun)
{
    switch (report.outcome) {
    case engine::GlyphOutcome::Written: return dryRun ? "to write" : "written";
    case engine::GlyphOutcome::Gathered: return "gathered";
    case engine::GlyphOutcome::NoMetrics:
    case engine::GlyphOutcome::NoInk: return "no ink";
    case engine::GlyphOutcome::Lacking: return "lacking from the face";
    case engine::GlyphOutcome::NoName: return "no file name";
    case engine::GlyphOutcome::OutOfMemory: return "failed: not enough memory";
    case engine::GlyphOutcome::TooLarge: return "too large for the atlas";
    case engine::GlyphOutcome::Failed:
    case engine::GlyphOutcome::FolderMissing: return "failed: " + report.error.message();
    }
    return {};
}

/// What one thread draws with: the face and its fallbacks at the size and in the style
/// asked for, and a surface of its own.
class Drawer {
public:
    Drawer(const std::string& face, const std::vector<std::string>& fallbacks, const Config& config, bool vertical,
           const engine::ExportSettings& settings)
        : font_(FontFor(face, config)), vertical_(vertical), settings_(settings)
    {
        for (const std::string& fallback : fallbacks)
            fallbacks_.push_back(FontFor(fallback, config));
        size_ = font_->Handle() != nullptr ? SurfaceFor(config, *font_, vertical) : std::nullopt;
        if (!size_)
            return;
        surface_ = std::make_unique<OffscreenSurface>(size_->first, size_->second);
        if (!surface_->Valid())
            return;
        dc_ = surface_->Canvas().Handle();
        SelectObject(dc_, font_->Handle());
        settings_.fallbacks.clear();
        for (const std::unique_ptr<TFont>& fallback : fallbacks_)
            settings_.fallbacks.push_back(fallback->Handle());
        placement_ = engine::GlyphPlacement{surface_->Area(), 0, 0, clWhite};
    }

    /// Whether the fonts and the surface could be made.
    bool Valid() const { return dc_ != nullptr; }
    /// The surface's device context, which holds the face.
    HDC Dc() const { return dc_; }
    const engine::ExportSettings& Settings() const { return settings_; }
    /// The surface's size, when it is known.
    const std::optional<std::pair<int, int>>& SurfaceSize() const { return size_; }
    void SetCellWidth(int width) { settings_.cellWidth = width; }

    /// Draws `character` and hands it to `output`.
    engine::GlyphReport Export(const std::string& character, engine::GlyphOutput& output)
    {
        return engine::ExportGlyph(surface_->Canvas(), dc_, vertical_, character, placement_, output, settings_);
    }

private:
    std::unique_ptr<TFont> font_;
    std::vector<std::unique_ptr<TFont>> fallbacks_;
    bool vertical_;
    engine::ExportSettings settings_;
    std::optional<std::pair<int, int>> size_;
    std::unique_ptr<OffscreenSurface> surface_;
    HDC dc_ = nullptr;
    engine::GlyphPlacement placement_{};
};

/// What became of each Character of an export, in list order: the counts, the manifest's
/// rows, the messages, and whether the export must stop.
class Ledger {
public:
    Ledger(const Config& config, ProgressMeter& meter, std::ostream& out, Manifest* manifest)
        : config_(config), meter_(meter), out_(out), manifest_(manifest)
    {
    }

    /// Records what became of the Character `c` (ANSI bytes); false when the export must
    /// stop: its folder is gone, or a glyph is too large for the atlas.
    bool Record(const std::string& c, const engine::GlyphReport& report)
    {
        ++recorded_;
        const bool drawn = report.outcome != engine::GlyphOutcome::NoMetrics && report.outcome != engine::GlyphOutcome::NoInk;
        if (report.missing && drawn)
            ++counts_.missing;
        if (report.atSurfaceEdge && config_.surface != "auto")
            ++counts_.atEdge;
        const std::string shown = AnsiToUtf8(c).value_or("");
        const bool filed = report.outcome == engine::GlyphOutcome::Written || report.outcome == engine::GlyphOutcome::Gathered;
        if (manifest_ != nullptr) {
            const TEXTMETRICA& m = report.metrics;
            const std::optional<engine::GlyphCrop>& box = report.crop;
            const bool metrics = report.outcome != engine::GlyphOutcome::NoMetrics;
            const auto number = [](bool known, int value) { return known ? std::to_string(value) : std::string(); };
            manifest_->Row({filed ? report.path : std::string(), shown, CodePointText(shown), Hex(c), number(box.has_value(), box ? box->left : 0),
                            number(box.has_value(), box ? box->width : 0), number(box.has_value(), box ? box->height : 0),
                            number(metrics, m.tmAscent), number(metrics, m.tmDescent), std::to_string(report.advance),
                            report.missing ? "yes" : "no", OutcomeWord(report, config_.dryRun),
                            report.drawnBy > 0 ? config_.fallbacks[static_cast<std::size_t>(report.drawnBy - 1)] : config_.face});
        }
        if (!filed && withoutFile_.size() < 6) {
            const bool printable = std::none_of(shown.begin(), shown.end(), [](unsigned char ch) { return ch < 0x20; });
            withoutFile_.push_back((printable ? shown + " " : std::string()) + CodePointText(shown) + " ("
                                   + OutcomeWord(report, config_.dryRun) + ")");
        }
        if (!drawn) {
            ++counts_.noInk;
            return true;
        }
        if (report.outcome == engine::GlyphOutcome::Lacking)
            return true;
        for (const engine::OutputResult& result : report.results)
            Tally(result, c, shown, config_, counts_, meter_, out_);
        const auto anyFile = [&report](engine::GlyphOutcome outcome) {
            return std::any_of(report.results.begin(), report.results.end(),
                               [outcome](const engine::OutputResult& r) { return r.outcome == outcome; });
        };
        if (anyFile(engine::GlyphOutcome::NoName)) {
            ++counts_.unnamed;
            meter_.Message("inkcast-export: no file name can be made for the character " + Hex(c)
                           + " (bytes in hex); passed over\n");
        }
        if (anyFile(engine::GlyphOutcome::FolderMissing)) {
            // The rest would fail alike: one message instead of one per Character.
            stopped_ = true;
            meter_.Message("inkcast-export: the output folder \"" + ExtractFileDir(report.path)
                           + "\" no longer exists; stopped after " + std::to_string(counts_.written) + " files\n");
            return false;
        }
        if (anyFile(engine::GlyphOutcome::TooLarge)) {
            // No atlas can be made of these pages: nothing more is drawn for it.
            stopped_ = true;
            tooLarge_ = true;
            const SIZE needs = engine::AtlasRectangle(*report.crop, config_.padding);
            const std::string size = std::to_string(needs.cx) + "x" + std::to_string(needs.cy);
            meter_.Message("inkcast-export: the glyph of " + shown + " (" + CodePointText(shown) + ") needs " + size
                           + " pixels on the atlas with its padding, more than a page of " + config_.pageSize
                           + ": give a --page-size of at least " + size + "\n");
            return false;
        }
        return true;
    }

    /// Records the files written when the export ended.
    void Finished(const std::vector<engine::OutputResult>& results)
    {
        for (const engine::OutputResult& result : results)
            Tally(result, "", "", config_, counts_, meter_, out_);
    }

    /// The Characters recorded so far.
    int Recorded() const { return recorded_; }
    const Counts& Totals() const { return counts_; }
    /// The first few Characters that got no file, with why.
    const std::vector<std::string>& WithoutFile() const { return withoutFile_; }
    /// Whether a Character stopped the export.
    bool Stopped() const { return stopped_; }
    /// Whether what stopped it was a glyph too large for the atlas.
    bool TooLarge() const { return tooLarge_; }

private:
    const Config& config_;
    ProgressMeter& meter_;
    std::ostream& out_;
    Manifest* manifest_;
    int recorded_ = 0;
    Counts counts_;
    std::vector<std::string> withoutFile_;
    bool stopped_ = false;
    bool tooLarge_ = false;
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
    const auto usage = [&err](const std::string& text) {
        Say(err, "inkcast-export: " + text + "\n");
        return kExitUsage;
    };
    const std::string listName = config.list == "-" ? "standard input" : config.list;
    std::string problem;
    const std::optional<ListKind> kind = config.list.empty() ? std::optional<ListKind>(ListKind::Stream)
                                                             : ListInput::KindOf(config.list, problem);
    if (!kind)
        return usage("cannot read the list file \"" + config.list + "\": " + problem + ". Check the path.");
    if (*kind == ListKind::Stream && config.output.empty()) {
        return usage(config.list.empty() ? "characters named without a list need a folder for their glyphs: name it with -o."
                                         : listName + " is not a file in a folder, so the glyphs need one: name it with -o.");
    }
    if (*kind == ListKind::Stream && config.crop == "cell" && config.cellWidth == 0 && !config.list.empty()) {
        return usage("--crop cell without --cell-width takes the widest advance of the glyphs, which needs " + listName
                     + " read twice, and it can be read once: give the cell's width with --cell-width.");
    }
    // The output folder: made when missing, parents too, but not in a dry run.
    bool folderMade = false;
    if (!config.output.empty()) {
        struct stat st {};
        if (::stat(config.output.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return usage("the output folder \"" + config.output + "\" is not a folder. Choose another with -o.");
        if (!DirectoryExists(config.output) && !config.dryRun) {
            std::error_code made;
            std::filesystem::create_directories(config.output, made);
            if (made)
                return usage("cannot make the output folder \"" + config.output + "\": " + made.message() + ".");
            folderMade = true;
        }
    }
    if (const std::string folder = ExtractFileDir(config.sheet); !folder.empty() && !DirectoryExists(folder))
        return usage("the folder of the sheet \"" + config.sheet + "\" does not exist. Create it, or choose another.");
    const std::optional<std::string> face = FaceOf(config.face, config.faceIndex, problem);
    if (!face)
        return usage(problem);
    std::vector<std::string> fallbackFaces;
    for (const std::string& asked : config.fallbacks) {
        const std::optional<std::string> fallback = FaceOf(asked, 0, problem);
        if (!fallback)
            return usage("--fallback: " + problem);
        fallbackFaces.push_back(*fallback);
    }
    const std::unique_ptr<CharacterFeed> feed = CharacterFeed::Open(config, problem);
    if (StopSignal() != 0)
        return Stopped(err, 0);
    if (!feed)
        return usage(problem + (problem.back() == '.' ? "" : "."));

    // A dry run writes no file: a manifest goes only to standard output.
    std::unique_ptr<Manifest> manifest;
    if (!config.manifest.empty() && (!config.dryRun || config.manifest == "-")) {
        manifest = std::make_unique<Manifest>(config.manifest, out);
        if (manifest->Error())
            return usage("cannot write the manifest \"" + config.manifest + "\": " + manifest->Error().message() + ".");
    }

    const bool vertical = IsVerticalFaceName(*face);
    engine::ExportSettings settings;
    settings.findMissing = true;
    settings.skipMissing = config.skipMissing;
    settings.measureAdvance = manifest != nullptr || std::find(config.formats.begin(), config.formats.end(), "c") != config.formats.end()
        || !config.atlas.empty();
    settings.crop = config.crop == "advance" ? engine::CropMode::Advance
                    : config.crop == "cell"  ? engine::CropMode::Cell
                                             : engine::CropMode::Ink;
    settings.cellWidth = config.cellWidth;
    Drawer drawer(*face, fallbackFaces, config, vertical, settings);
    if (!drawer.Valid()) {
        const auto size = drawer.SurfaceSize();
        return usage("cannot make the drawing surface" + (size ? " of " + std::to_string(size->first) + "x" + std::to_string(size->second) : std::string())
                     + " or the font \"" + *face + "\".");
    }
    // Read before the export, where they can be read twice: the Characters of a list file
    // and the named ones, for the cell of --crop cell without --cell-width, and for the
    // total that the progress counts toward. A list that comes as a stream has none.
    const bool showProgress = progress && !config.quiet;
    const bool measure = settings.crop == engine::CropMode::Cell && settings.cellWidth == 0;
    const bool countable = config.list.empty() || *kind == ListKind::Regular;
    std::optional<int> total;
    if (measure || (showProgress && countable)) {
        const std::optional<Survey> survey = SurveyCharacters(config, drawer.Dc(), drawer.Settings(), measure, problem);
        if (StopSignal() != 0)
            return Stopped(err, 0);
        if (!survey)
            return usage(problem + ".");
        if (measure) {
            settings.cellWidth = survey->widest;
            drawer.SetCellWidth(survey->widest);
        }
        if (countable)
            total = survey->characters;
    }
    const std::unique_ptr<engine::OutputList> outputs = MakeOutputs(config, drawer.Dc());

    // Each Character is exported when it is first met, in the order and with the bytes
    // that collecting them all first would give; with several workers they draw, and the
    // glyphs reach the outputs here in that order.
    ProgressMeter meter(err, showProgress, total);
    Ledger ledger(config, meter, out, manifest.get());
    const auto warn = [&meter](const std::string& text) { meter.Message(text); };
    const auto tick = [&] { meter.Update(ledger.Recorded()); };
    const int jobs = config.jobs > 0 ? config.jobs : AvailableCores();
    // The workers start once a second Character is met: a list of one is drawn here.
    std::optional<std::string> first = feed->Next(warn, tick);
    std::optional<std::string> second = first && jobs > 1 ? feed->Next(warn, tick) : std::nullopt;
    if (!second) {
        for (std::optional<std::string> c = std::move(first); c; c = feed->Next(warn, tick)) {
            if (!ledger.Record(*c, drawer.Export(*c, *outputs)))
                break;
            meter.Update(ledger.Recorded());
        }
    } else {
        std::vector<DrawingPool::Draw> draws;
        for (int i = 0; i < jobs; ++i) {
            auto own = std::make_shared<Drawer>(*face, fallbackFaces, config, vertical, drawer.Settings());
            if (!own->Valid())
                return usage("cannot make the drawing surface or the font \"" + *face + "\" for " + std::to_string(jobs) + " workers; try fewer --jobs.");
            draws.emplace_back([own](Drawing& drawing) { drawing.report = own->Export(drawing.character, drawing.snapshot); });
        }
        DrawingPool pool(std::move(draws));
        pool.Submit(std::move(*first));
        pool.Submit(std::move(*second));
        // Characters in hand, so that no worker waits while the glyphs go out: up to 32 a
        // worker, fewer where the surface is large, so that the glyphs waiting to go out
        // hold at most about 16 MiB a worker; while drawn glyphs wait, the list is read a
        // little at a time between them.
        const auto [surfaceWidth, surfaceHeight] = drawer.SurfaceSize().value_or(std::pair{320, 240});
        const std::uint64_t surfaceBytes = 4 * static_cast<std::uint64_t>(surfaceWidth) * static_cast<std::uint64_t>(surfaceHeight);
        const std::uint64_t perWorker = std::clamp<std::uint64_t>((16u << 20) / std::max<std::uint64_t>(surfaceBytes, 1), 4, 32);
        const std::uint64_t inHand = static_cast<std::uint64_t>(jobs) * perWorker;
        std::uint64_t submitted = 2;
        std::uint64_t taken = 0;
        bool more = true;
        while (StopSignal() == 0 && (more || taken < submitted)) {
            const bool room = more && submitted - taken < inHand;
            if (room) {
                if (const std::optional<std::string> c = feed->Next(warn, tick, taken < submitted ? 4096 : UINT64_MAX)) {
                    pool.Submit(*c);
                    ++submitted;
                }
                more = !feed->Ended();
            }
            if (taken == submitted)
                continue;
            std::optional<Drawing> drawing = room && more ? pool.TryTake() : pool.Take();
            if (!drawing)
                continue;
            ++taken;
            if (drawing->snapshot.Taken())
                engine::HandOver(drawing->report, *outputs, drawing->snapshot.Glyph());
            if (!ledger.Record(drawing->character, drawing->report))
                break;
            meter.Update(ledger.Recorded());
        }
    }
    // A file that gathers every glyph is written only after a whole export: a stop leaves
    // the file of its name as it was.
    if (!ledger.Stopped() && StopSignal() == 0)
        ledger.Finished(outputs->Finish());
    meter.Finish();
    const Counts& counts = ledger.Totals();
    const bool tooLarge = ledger.TooLarge();

    int status = tooLarge ? kExitUsage : counts.failed > 0 ? kExitWriteFailed : kExitOk;
    if (!feed->Problem().empty() && StopSignal() == 0) {
        Say(err, "inkcast-export: " + feed->Problem() + "\n");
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
        std::string summary = std::string(config.dryRun ? "files to write: " : "files written: ") + std::to_string(counts.written)
            + "; no ink: " + std::to_string(counts.noInk) + "; lacking from the face: " + std::to_string(counts.missing)
            + (config.skipMissing ? " (skipped)" : "") + "; no file name: " + std::to_string(counts.unnamed)
            + "; failed: " + std::to_string(counts.failed) + '\n';
        const std::vector<std::string>& withoutFile = ledger.WithoutFile();
        if (!withoutFile.empty()) {
            summary += "no file for: ";
            for (std::size_t i = 0; i < withoutFile.size() && i < 5; ++i)
                summary += (i > 0 ? ", " : "") + withoutFile[i];
            summary += withoutFile.size() > 5 ? ", and more\n" : "\n";
        }
        if (counts.atEdge > 0) {
            const std::pair<int, int> size = *drawer.SurfaceSize();
            summary += "the ink of " + std::to_string(counts.atEdge) + " glyphs reached the edge of the " + std::to_string(size.first)
                + "x" + std::to_string(size.second) + " drawing surface, which may have cut them; --surface auto makes it "
                + "as large as the glyphs need\n";
        }
        if (folderMade)
            summary += "made the output folder " + config.output + "\n";
        else if (config.dryRun && !config.output.empty() && !DirectoryExists(config.output))
            summary += "the output folder " + config.output + " would be made\n";
        Say(err, summary);
    }
    return StopSignal() != 0 ? Stopped(err, counts.written) : status;
}

} // namespace cli
