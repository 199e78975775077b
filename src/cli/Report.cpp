#include "Report.h"

#include "WideCharacter.h"

#include "CodePage.h"
#include "GlyphName.h"
#include "StopSignal.h"
#include "ListText.h"
#include "OutcomePolicy.h"
#include "SysUtils.h"
#include "Utf8Path.h"
#include "TextureAtlas.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace cli {

namespace {

/// The code point of the first character of `utf8`, as U+XXXX.
std::string CodePointText(const std::string& utf8)
{
    return CodePointName(engine::FirstCodePoint(utf8));
}

/// A Character as the messages and the manifest show it: in UTF-8 with its code point,
/// or, when the code page maps its bytes to no character, by its bytes ("0xE9 0x0A")
/// with no code point.
struct ShownCharacter {
    std::string text;
    std::string codePoint;
};

/// A Character as a message names it: by its code point when it is a wide one, else by
/// its bytes.
std::string Described(const std::string& c)
{
    if (engine::IsWide(c))
        return "the character " + CodePointText(c.substr(1));
    return "the character " + engine::HexBytes(c) + " (bytes in hex)";
}

/// The manifest's `bytes`: the Character's bytes in the code page; none for a wide one.
std::string CodePageBytes(const std::string& c)
{
    return engine::IsWide(c) ? std::string() : engine::HexBytes(c);
}

ShownCharacter Shown(const std::string& c)
{
    if (const std::optional<std::string> utf8 = engine::CharacterUtf8(c))
        return {*utf8, CodePointText(*utf8)};
    return {"0x" + engine::HexBytes(c, " 0x"), std::string()};
}

} // namespace

void Say(std::ostream& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
}

int Stopped(std::ostream& err, int written)
{
    Say(err, std::string("inkcast-export: stopped by ") + platform::StopSignalName(platform::StopSignal()) + " after " + std::to_string(written)
                 + " files; every file written is whole.\n");
    return 128 + platform::StopSignal();
}

RunReport::RunReport(const Config& config, ProgressMeter& meter, std::ostream& out, Manifest* manifest)
    : config_(config), meter_(meter), out_(out), manifest_(manifest)
{
}

void RunReport::Tally(const engine::OutputResult& result, const std::string& c, const std::string& shown, const std::string& codePoint)
{
    const engine::OutcomePolicy policy = engine::PolicyOf(result.outcome);
    if (policy.tally == engine::Tally::Written)
        ++counts_.written;
    else if (policy.tally == engine::Tally::Failed)
        ++counts_.failed;
    if (!result.ownPath.empty()) {
        const auto name = [](const std::string& path) { return Utf8Of(PathOf(path).filename()); };
        renamed_.push_back(name(result.ownPath) + " as " + name(result.path));
    }
    if (policy.file && config_.dryRun && !shown.empty())
        Say(out_, result.path + '\t' + shown + '\t' + codePoint + '\n');
    if (policy.fault == engine::Fault::Memory) {
        meter_.Message("inkcast-export: not enough memory for "
                       + (result.path.empty() ? "the file of " + Described(c) : "\"" + result.path + "\"")
                       + "\n");
    } else if (policy.fault == engine::Fault::Write && !policy.stops) {
        // A folder that is gone is told once, when the export stops.
        meter_.Message("inkcast-export: cannot write \"" + result.path + "\": " + result.error.message() + "\n");
    }
}

bool RunReport::Record(const std::string& c, const engine::GlyphReport& report)
{
    ++recorded_;
    const engine::OutcomePolicy policy = engine::PolicyOf(report.outcome);
    const bool drawn = policy.tally != engine::Tally::NoInk;
    if (report.missing && drawn)
        ++counts_.missing;
    if (report.atSurfaceEdge && !config_.surface.automatic)
        ++counts_.atEdge;
    // Showing the Character converts it; most glyphs of a run without a manifest or a
    // dry run are never shown.
    std::optional<ShownCharacter> shownOnce;
    const auto shown = [&]() -> const ShownCharacter& {
        if (!shownOnce)
            shownOnce = Shown(c);
        return *shownOnce;
    };
    const std::string word = engine::OutcomeWord(report.outcome, report.error, config_.dryRun);
    if (manifest_ != nullptr) {
        const TEXTMETRICA& m = report.metrics;
        const std::optional<engine::GlyphCrop>& box = report.crop;
        const bool metrics = report.outcome != engine::GlyphOutcome::NoMetrics;
        const auto number = [](bool known, int value) { return known ? std::to_string(value) : std::string(); };
        manifest_->Row({policy.file ? report.path : std::string(), shown().text, shown().codePoint, CodePageBytes(c),
                        number(box.has_value(), box ? box->left : 0), number(box.has_value(), box ? box->width : 0),
                        number(box.has_value(), box ? box->height : 0), number(metrics, m.tmAscent), number(metrics, m.tmDescent),
                        std::to_string(report.advance), report.missing ? "yes" : "no", word,
                        report.drawnBy > 0 ? config_.fallbacks[static_cast<std::size_t>(report.drawnBy - 1)] : config_.face});
    }
    if (!policy.file && withoutFile_.size() < 6) {
        // A control character, a space, or any other with no visible form of its own is
        // named by its code point alone.
        const ShownCharacter& named = shown();
        const bool printable = std::none_of(named.text.begin(), named.text.end(), [](unsigned char ch) { return ch < 0x20; })
            && !engine::NamedByCodePoint(engine::FirstCodePoint(named.text));
        const std::string text = printable ? named.text : std::string();
        const std::string gap = text.empty() || named.codePoint.empty() ? "" : " ";
        withoutFile_.push_back(text + gap + named.codePoint + " (" + word + ")");
    }
    if (report.outcome == engine::GlyphOutcome::NoOutline) {
        // Every glyph of such a face would fail alike.
        stopped_ = true;
        refused_ = true;
        meter_.Message("inkcast-export: the face draws " + shown().text + " (" + shown().codePoint
                       + ") from a bitmap strike, not an outline, and --distance-field needs outlines: choose a "
                         "scalable face or another size\n");
        return false;
    }
    if (!drawn) {
        ++counts_.noInk;
        return true;
    }
    if (policy.tally == engine::Tally::Lacking)
        return true;
    // Only a dry run's lines show the Character beside each file.
    static const ShownCharacter unshown;
    for (const engine::OutputResult& result : report.results) {
        const ShownCharacter& listed = config_.dryRun ? shown() : unshown;
        Tally(result, c, listed.text, listed.codePoint);
    }
    const auto anyFile = [&report](engine::GlyphOutcome outcome) {
        return std::any_of(report.results.begin(), report.results.end(),
                           [outcome](const engine::OutputResult& r) { return r.outcome == outcome; });
    };
    if (anyFile(engine::GlyphOutcome::NoName)) {
        ++counts_.unnamed;
        meter_.Message("inkcast-export: no file name can be made for " + Described(c) + "; passed over\n");
    }
    if (anyFile(engine::GlyphOutcome::FolderMissing)) {
        // The rest would fail alike: one message instead of one per Character.
        stopped_ = true;
        meter_.Message("inkcast-export: the output folder \"" + ExtractFileDir(report.path) + "\" no longer exists; stopped after "
                       + std::to_string(counts_.written) + " files\n");
        return false;
    }
    if (anyFile(engine::GlyphOutcome::TooLarge)) {
        // No atlas can be made of these pages: nothing more is drawn for it.
        stopped_ = true;
        refused_ = true;
        const SIZE needs = engine::AtlasRectangle(*report.crop, config_.padding);
        const std::string size = std::to_string(needs.cx) + "x" + std::to_string(needs.cy);
        meter_.Message("inkcast-export: the glyph of " + shown().text + " (" + shown().codePoint + ") needs " + size
                       + " pixels on the atlas with its padding, more than a page of " + std::to_string(config_.pageSize.width) + "x"
                       + std::to_string(config_.pageSize.height) + ": give a --page-size of at least " + size + "\n");
        return false;
    }
    return true;
}

void RunReport::Finished(const std::vector<engine::OutputResult>& results)
{
    for (const engine::OutputResult& result : results)
        Tally(result, "", "", "");
}

std::string RunReport::Summary(const PixelSize& surface, bool folderMade) const
{
    std::string summary = std::string(config_.dryRun ? "files to write: " : "files written: ") + std::to_string(counts_.written)
        + "; no ink: " + std::to_string(counts_.noInk) + "; lacking from the face: " + std::to_string(counts_.missing)
        + (config_.skipMissing ? " (skipped)" : "") + "; no file name: " + std::to_string(counts_.unnamed)
        + "; failed: " + std::to_string(counts_.failed) + '\n';
    if (!withoutFile_.empty()) {
        summary += "no file for: ";
        for (std::size_t i = 0; i < withoutFile_.size() && i < 5; ++i)
            summary += (i > 0 ? ", " : "") + withoutFile_[i];
        summary += withoutFile_.size() > 5 ? ", and more\n" : "\n";
    }
    if (!renamed_.empty()) {
        summary += "names changed, each showing another file of this export where the output folder folds case: ";
        for (std::size_t i = 0; i < renamed_.size() && i < 5; ++i)
            summary += (i > 0 ? ", " : "") + renamed_[i];
        summary += renamed_.size() > 5 ? ", and " + std::to_string(renamed_.size() - 5) + " more\n" : "\n";
    }
    if (counts_.atEdge > 0) {
        summary += "the ink of " + std::to_string(counts_.atEdge) + " glyphs reached the edge of the " + std::to_string(surface.width)
            + "x" + std::to_string(surface.height) + " drawing surface, which may have cut them; --surface auto makes it "
            + "as large as the glyphs need\n";
    }
    if (pageSizeChosen_) {
        summary += "the atlas's pages: " + std::to_string(pageSizeChosen_->width) + "x" + std::to_string(pageSizeChosen_->height)
            + " (--page-size auto)\n";
    }
    if (folderMade)
        summary += "made the output folder " + config_.output + "\n";
    else if (config_.dryRun && !config_.output.empty() && !DirectoryExists(config_.output))
        summary += "the output folder " + config_.output + " would be made\n";
    return summary;
}

} // namespace cli
