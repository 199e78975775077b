#include "Exporter.h"

#include "CharacterFeed.h"
#include "DrawingPool.h"
#include "Faces.h"
#include "FileFacts.h"
#include "FontCatalog.h"
#include "GlyphDrawer.h"
#include "ListInput.h"
#include "Outputs.h"
#include "ProcessLimits.h"
#include "Report.h"
#include "StopSignal.h"
#include "SysUtils.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace cli {

namespace {

/// Checks what the list is against where its glyphs go. What the list is (a stream where
/// there is none), or nothing, with `problem` set, when the run cannot be made.
std::optional<ListKind> CheckDestination(const Config& config, std::string& problem)
{
    const std::string listName = config.list == "-" ? "standard input" : config.list;
    const std::optional<ListKind> kind = config.list.empty() ? std::optional<ListKind>(ListKind::Stream)
                                                             : ListInput::KindOf(config.list, problem);
    if (!kind) {
        problem = "cannot read the list file \"" + config.list + "\": " + problem + ". Check the path.";
        return std::nullopt;
    }
    if (*kind == ListKind::Stream && config.output.empty()) {
        problem = config.list.empty() ? "characters named without a list need a folder for their glyphs: name it with -o."
                                      : listName + " is not a file in a folder, so the glyphs need one: name it with -o.";
        return std::nullopt;
    }
    if (*kind == ListKind::Stream && config.crop == engine::CropMode::Cell && config.cellWidth == 0 && !config.list.empty()) {
        problem = "--crop cell without --cell-width takes the widest advance of the glyphs, which needs " + listName
            + " read twice, and it can be read once: give the cell's width with --cell-width.";
        return std::nullopt;
    }
    std::error_code looked;
    if (!config.output.empty() && platform::KindOfFile(config.output, looked).value_or(platform::FileKind::Folder) != platform::FileKind::Folder) {
        problem = "the output folder \"" + config.output + "\" is not a folder. Choose another with -o.";
        return std::nullopt;
    }
    return kind;
}

/// The output folder of a run, made (parents too) only once everything else is checked,
/// when the first file is about to be written; and removed again, with the parents it
/// made, when the run is refused before any file is written, so that a refusal leaves no
/// empty folder behind.
class OutputFolder {
public:
    /// Makes the output folder when it is missing, except in a dry run. False, with
    /// `problem` set, when it cannot be made.
    bool Make(const Config& config, std::string& problem)
    {
        if (config.output.empty() || config.dryRun || DirectoryExists(config.output))
            return true;
        // The folders missing on the way, the deepest first: only those that are not
        // there, never one that cannot be looked at.
        std::error_code error;
        for (std::filesystem::path p = PathOf(config.output);
             !p.empty() && std::filesystem::status(p, error).type() == std::filesystem::file_type::not_found; p = p.parent_path()) {
            made_.push_back(p);
            if (p == p.parent_path())
                break;
        }
        std::filesystem::create_directories(PathOf(config.output), error);
        if (error) {
            Unmake();
            problem = "cannot make the output folder \"" + config.output + "\": " + error.message() + ".";
            return false;
        }
        return true;
    }

    /// Whether the run made it.
    bool Made() const { return !made_.empty(); }

    /// Removes the folders the run made, those that are still empty.
    void Unmake()
    {
        std::error_code ignored;
        for (const std::filesystem::path& p : made_)
            if (std::filesystem::is_directory(std::filesystem::symlink_status(p, ignored)))
                std::filesystem::remove(p, ignored); // fails on a folder that is not empty
        made_.clear();
    }

private:
    std::vector<std::filesystem::path> made_;
};

/// What the run asks of the font besides drawing, and how it boxes each glyph.
engine::ExportSettings SettingsFor(const Config& config, bool manifest)
{
    engine::ExportSettings settings;
    settings.findMissing = true;
    settings.skipMissing = config.skipMissing;
    settings.measureAdvance = manifest || std::find(config.formats.begin(), config.formats.end(), Format::C) != config.formats.end()
        || !config.atlas.empty();
    settings.crop = config.crop;
    settings.cellWidth = config.cellWidth;
    settings.distanceField = config.distanceField;
    return settings;
}

/// The fonts a run draws with: the face's and its fallbacks'.
struct RunFonts {
    TFont face;
    std::vector<TFont> fallbacks;
};

/// What a reading of the Characters before the export found.
struct Survey {
    int characters = 0; ///< how many the export will meet
    int widest = 1;     ///< the widest advance among them, when it was measured
};

/// Meets every Character that `config` names a first time (up to a stop signal) in a feed
/// of its own (the face's code points from `faceCodePoints`), counting them and, with
/// `measure`, measuring their advance through `drawer`. Nothing, with `problem` set, when
/// they cannot be read again.
std::optional<Survey> SurveyCharacters(const Config& config, const std::function<std::vector<char32_t>()>& faceCodePoints,
                                       const engine::GlyphDrawer& drawer, bool measure, std::string& problem)
{
    const std::unique_ptr<CharacterFeed> feed = CharacterFeed::Open(config, faceCodePoints, problem);
    if (!feed)
        return std::nullopt;
    Survey survey;
    while (const std::optional<std::string> c = feed->Next([](const std::string&) {}, [] {})) {
        ++survey.characters;
        if (!measure)
            continue;
        if (const std::optional<int> advance = drawer.Measure(*c))
            survey.widest = std::max(survey.widest, *advance);
    }
    return survey;
}

/// How many workers draw at most: -j (by default one a core), no more than the workers'
/// budget of memory holds, each with its surface and the glyphs in hand; and how many
/// Characters a worker has in hand, so that none waits while the glyphs go out.
struct WorkerPlan {
    int jobs = 1;
    int workers = 1;
    std::uint64_t inHand = 0;
    std::uint64_t workerBytes = 0;
    std::uint64_t budget = 0;
};

WorkerPlan PlanWorkers(const Config& config, const engine::GlyphDrawer& drawer, int jobs)
{
    WorkerPlan plan;
    plan.jobs = jobs;
    // Up to 32 Characters in hand a worker, fewer where the surface is large, so that the
    // glyphs waiting to go out hold at most about 16 MiB a worker (a glyph is at most the
    // surface); while drawn glyphs wait, the list is read a little at a time between them.
    const std::uint64_t surfaceBytes = 4 * static_cast<std::uint64_t>(drawer.Width()) * static_cast<std::uint64_t>(drawer.Height());
    const std::uint64_t perWorker = std::clamp<std::uint64_t>((16u << 20) / std::max<std::uint64_t>(surfaceBytes, 1), 4, 32);
    plan.workerBytes = surfaceBytes * (1 + perWorker);
    plan.budget = plan.jobs > 1 ? WorkerMemoryBudget() : 0;
    plan.workers = static_cast<int>(std::clamp<std::uint64_t>(plan.budget / plan.workerBytes, 1, static_cast<std::uint64_t>(plan.jobs)));
    plan.inHand = static_cast<std::uint64_t>(plan.workers) * perWorker;
    // A glyph in hand holds a descriptor for each of its files until they are put in
    // place: the process's limit is raised to hold them where it can be, and the glyphs
    // in hand are fewer where it cannot.
    const auto filesEach = static_cast<std::uint64_t>(config.dryRun ? 0 : std::count_if(config.formats.begin(), config.formats.end(), [](Format f) {
        return f == Format::Bmp || f == Format::Png;
    }));
    constexpr std::uint64_t kSpare = 64; // the descriptors the run holds besides
    if (plan.jobs > 1 && filesEach > 0) {
        const std::uint64_t wanted = plan.inHand * filesEach + kSpare;
        const std::optional<std::uint64_t> files = platform::RaiseOpenFilesLimit(wanted);
        if (files && *files < wanted)
            plan.inHand = std::max<std::uint64_t>(static_cast<std::uint64_t>(plan.workers), (std::max<std::uint64_t>(*files, 2 * kSpare) - kSpare) / filesEach);
    }
    return plan;
}

/// Draws every Character of `feed` through `drawer`, or with workers, each with a drawer
/// of its own, which make the glyphs' files; the files are put in place, the glyphs
/// reach the outputs that gather and `report` in list order. Nothing, or what kept the
/// workers from being made.
std::optional<std::string> DrawAll(const Config& config, CharacterFeed& feed, engine::GlyphDrawer& drawer, const RunFonts& fonts,
                                   engine::OutputList& outputs, RunReport& report, ProgressMeter& meter)
{
    const auto warn = [&meter](const std::string& text) { meter.Message(text); };
    const auto tick = [&] { meter.Update(report.Recorded()); };
    const int jobs = config.jobs > 0 ? config.jobs : platform::UsableCores();
    // What the workers may take is learnt once there are Characters for them, so that a
    // run of one Character reads no memory figures.
    std::optional<WorkerPlan> plan;
    bool stopped = false;
    const auto record = [&](const std::string& c, const engine::GlyphReport& drawn) {
        stopped = stopped || !report.Record(c, drawn);
        meter.Update(report.Recorded());
    };
    // Workers start once two Characters are in hand, and are added as more come, up to
    // the plan's count: a Character met alone is drawn here.
    std::optional<std::string> alone;
    std::unique_ptr<DrawingPool> pool;
    std::uint64_t submitted = 0;
    std::uint64_t taken = 0;
    bool growing = true;
    bool toldCut = false;
    const auto submit = [&](std::string c) -> std::optional<std::string> {
        if (!pool) {
            pool = std::make_unique<DrawingPool>();
            plan = PlanWorkers(config, drawer, jobs);
        }
        pool->Submit(std::move(c));
        ++submitted;
        if (growing && pool->Workers() < static_cast<std::size_t>(plan->workers) && pool->Workers() < submitted) {
            auto own = std::make_shared<engine::GlyphDrawer>(drawer.Width(), drawer.Height(), fonts.face, fonts.fallbacks, drawer.Settings());
            if (own->Valid())
                pool->AddWorker([own, &outputs](Drawing& drawing) {
                    DrawingOutput output(outputs, drawing);
                    drawing.report = own->Export(drawing.character, output);
                });
            else if (pool->Workers() == 0)
                return "cannot make the drawing surface or the font \"" + fonts.face.Name() + "\" for a worker; try -j 1.";
            else
                growing = false; // the workers there are draw the rest
        }
        if (!toldCut && plan->workers < plan->jobs && submitted > static_cast<std::uint64_t>(plan->workers)) {
            toldCut = true;
            const auto mebibytes = [](std::uint64_t bytes) { return std::to_string((bytes + (1u << 19)) >> 20) + " MiB"; };
            meter.Message("inkcast-export: " + std::to_string(plan->workers) + (plan->workers == 1 ? " worker" : " workers")
                          + " in place of -j " + std::to_string(plan->jobs) + ": each takes about " + mebibytes(plan->workerBytes)
                          + " with its drawing surface and the glyphs in hand, and the workers keep within "
                          + mebibytes(plan->budget) + " (a quarter of the memory available, at most 1 GiB)\n");
        }
        return std::nullopt;
    };
    const auto takeNext = [&](bool wait) {
        std::optional<Drawing> drawing = wait ? std::optional(pool->Take()) : pool->TryTake();
        if (!drawing)
            return;
        ++taken;
        HandOverDrawn(*drawing, outputs);
        record(drawing->character, drawing->report);
    };
    const auto drawAlone = [&] {
        if (alone)
            record(*alone, drawer.Export(*alone, outputs));
        alone.reset();
    };
    // Whatever is in hand goes out before the list waits for more, so that what has come
    // is written whatever the count of workers. False once the export stops.
    feed.WhenWaiting([&] {
        drawAlone();
        while (!stopped && platform::StopSignal() == 0 && taken < submitted)
            takeNext(true);
        return !stopped;
    });
    const struct Unhook {
        CharacterFeed& feed;
        ~Unhook() { feed.WhenWaiting(nullptr); }
    } unhook{feed};
    bool more = true;
    while (!stopped && platform::StopSignal() == 0 && (more || alone || taken < submitted)) {
        const bool room = more && (!plan || submitted - taken < plan->inHand);
        if (room) {
            std::optional<std::string> c = feed.Next(warn, tick, taken < submitted ? 4096 : UINT64_MAX);
            more = !feed.Ended();
            if (stopped || platform::StopSignal() != 0)
                break;
            if (c && jobs == 1) {
                record(*c, drawer.Export(*c, outputs));
            } else if (c && !pool && !alone) {
                alone = std::move(c);
            } else if (c) {
                for (std::optional<std::string>* next : {&alone, &c}) {
                    if (*next) {
                        if (std::optional<std::string> refused = submit(std::move(**next)))
                            return refused;
                        next->reset();
                    }
                }
            }
        }
        if (!more)
            drawAlone();
        if (taken < submitted)
            takeNext(!(room && more));
    }
    return std::nullopt;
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
    OutputFolder folder;
    const auto usage = [&err, &folder](const std::string& text) {
        folder.Unmake();
        Say(err, "inkcast-export: " + text + "\n");
        return kExitUsage;
    };
    std::string problem;

    // The list and where its glyphs go; the faces.
    const std::optional<ListKind> kind = CheckDestination(config, problem);
    if (!kind)
        return usage(problem);
    const std::optional<RunFaces> faces = ResolveFaces(config, problem);
    if (!faces)
        return usage(problem);

    // Collecting: each Character is exported when it is first met, in the order and with
    // the bytes that collecting them all first would give.
    const auto faceCodePoints = [&config, &faces] { return FaceCodePointsOf(faces->face, config); };
    const std::unique_ptr<CharacterFeed> feed = CharacterFeed::Open(config, faceCodePoints, problem);
    if (platform::StopSignal() != 0)
        return Stopped(err, 0);
    if (!feed)
        return usage(problem + (problem.back() == '.' ? "" : "."));
    // A dry run writes no file: a manifest goes only to standard output.
    const bool manifestWanted = !config.manifest.empty() && (!config.dryRun || config.manifest == "-");

    // Drawing.
    RunFonts fonts{FontFor(faces->face, config), {}};
    for (const std::string& fallback : faces->fallbacks)
        fonts.fallbacks.push_back(FontFor(fallback, config));
    const std::optional<PixelSize> surface = fonts.face.Handle() != nullptr ? SurfaceFor(config, fonts.face) : std::nullopt;
    const std::unique_ptr<engine::GlyphDrawer> drawer
        = surface ? std::make_unique<engine::GlyphDrawer>(surface->width, surface->height, fonts.face, fonts.fallbacks,
                                                          SettingsFor(config, manifestWanted))
                  : nullptr;
    if (!drawer || !drawer->Valid()) {
        return usage("cannot make the drawing surface"
                     + (surface ? " of " + std::to_string(surface->width) + "x" + std::to_string(surface->height) : std::string())
                     + " or the font \"" + faces->face + "\".");
    }
    // Read before the export, where they can be read twice: the Characters of a list file
    // and the named ones, for the cell of --crop cell without --cell-width, and for the
    // total that the progress counts toward. A list that comes as a stream has none.
    const bool showProgress = progress && !config.quiet;
    const bool measure = config.crop == engine::CropMode::Cell && config.cellWidth == 0;
    const bool countable = config.list.empty() || *kind == ListKind::Regular;
    std::optional<int> total;
    if (measure || (showProgress && countable)) {
        const std::optional<Survey> survey = SurveyCharacters(config, faceCodePoints, *drawer, measure, problem);
        if (platform::StopSignal() != 0)
            return Stopped(err, 0);
        if (!survey)
            return usage(problem + ".");
        if (measure)
            drawer->SetCellWidth(survey->widest);
        if (countable)
            total = survey->characters;
    }

    // Every check passed: the files begin, the output folder first.
    if (!folder.Make(config, problem))
        return usage(problem);
    if (const std::string sheetFolder = ExtractFileDir(config.sheet); !sheetFolder.empty() && !DirectoryExists(sheetFolder))
        return usage("the folder of the sheet \"" + config.sheet + "\" does not exist. Create it, or choose another.");
    std::unique_ptr<Manifest> manifest;
    if (manifestWanted) {
        manifest = std::make_unique<Manifest>(config.manifest, out);
        if (platform::StopSignal() != 0) // while a FIFO waited for its reader
            return Stopped(err, 0);
        if (manifest->Error()) {
            const std::error_code error = manifest->Error();
            manifest.reset(); // its temporary file goes before the folder it may lie in
            return usage("cannot write the manifest \"" + config.manifest + "\": " + error.message() + ".");
        }
    }

    // Writing, as the glyphs come in list order.
    const RunOutputs outputs = MakeOutputs(config, drawer->Dc());
    ProgressMeter meter(err, showProgress, total);
    RunReport report(config, meter, out, manifest.get());
    if (const std::optional<std::string> refused = DrawAll(config, *feed, *drawer, fonts, *outputs.list, report, meter)) {
        manifest.reset(); // its temporary file goes before the folder it may lie in
        return usage(*refused);
    }
    // A file that gathers every glyph is written only after a whole export: a stop leaves
    // the file of its name as it was.
    if (!report.Stopped() && platform::StopSignal() == 0) {
        report.Finished(outputs.list->Finish());
        if (config.autoPageSize && outputs.atlas != nullptr)
            report.PageSizeChosen(PixelSize{outputs.atlas->PageSize().cx, outputs.atlas->PageSize().cy});
    }
    meter.Finish();

    // The report.
    int status = report.Refused() ? kExitUsage : report.Totals().failed > 0 ? kExitWriteFailed : kExitOk;
    if (!feed->Problem().empty() && platform::StopSignal() == 0) {
        Say(err, "inkcast-export: " + feed->Problem() + "\n");
        status = kExitUsage;
    }
    if (manifest) {
        if (const std::error_code error = manifest->Commit()) {
            Say(err, "inkcast-export: cannot write the manifest \"" + config.manifest + "\": " + error.message()
                         + (manifest->Streamed() ? ".\n" : "; it is left as it was.\n"));
            status = std::max(status, static_cast<int>(kExitWriteFailed));
        }
    }
    if (!config.quiet)
        Say(err, report.Summary(PixelSize{drawer->Width(), drawer->Height()}, folder.Made()));
    return platform::StopSignal() != 0 ? Stopped(err, report.Totals().written) : status;
}

} // namespace cli
