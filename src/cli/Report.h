#pragma once
/// The report of a run: what became of each Character, in list order, told as the
/// engine's outcome policy says: the counts, the manifest's rows, the messages, the dry
/// run's lines, whether the run must stop, and the summary at its end.

#include "GlyphExporter.h"
#include "Manifest.h"
#include "Options.h"
#include "ProgressMeter.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

/// Writes `text` to `stream` with one write.
void Say(std::ostream& stream, const std::string& text);

/// Says that a signal stopped the export after `written` files; the status to exit with:
/// 128 and the signal.
int Stopped(std::ostream& err, int written);

class RunReport {
public:
    /// Counts of the summary.
    struct Counts {
        int written = 0; ///< files, or, in a dry run, that would be written
        int noInk = 0;
        int missing = 0;
        int unnamed = 0;
        int failed = 0;
        int atEdge = 0;  ///< glyphs whose ink reached the edge of the surface
    };

    /// Messages go through `meter`, the dry run's lines to `out`, the rows to `manifest`
    /// when there is one.
    RunReport(const Config& config, ProgressMeter& meter, std::ostream& out, Manifest* manifest);

    /// Records what became of the Character `c` (ANSI bytes), drawn by `face` (or by the
    /// fallback that the report names among `fallbacks`); false when the export must stop.
    bool Record(const std::string& c, const engine::GlyphReport& report);
    /// Records the files written when the export ended.
    void Finished(const std::vector<engine::OutputResult>& results);
    /// Records the page size the atlas chose for itself, which the summary names.
    void PageSizeChosen(const PixelSize& size) { pageSizeChosen_ = size; }

    /// The Characters recorded so far.
    int Recorded() const { return recorded_; }
    const Counts& Totals() const { return counts_; }
    /// Whether a Character stopped the export.
    bool Stopped() const { return stopped_; }
    /// Whether what stopped it was a glyph that the options cannot take: too large for
    /// the atlas, or without the outline a distance field needs.
    bool Refused() const { return refused_; }

    /// The summary's lines: the counts, the first Characters that got no file, the files
    /// named by code point where the folder folds case, the glyphs
    /// that reached the edge of the `surface`, and the output folder made (`folderMade`).
    std::string Summary(const PixelSize& surface, bool folderMade) const;

private:
    /// Counts one file's result of the Character `c` (ANSI bytes; empty for a file of
    /// every glyph) and names the file when it could not be written; in a dry run, prints
    /// the file with its Character as it is shown (`shown`, UTF-8) and its `codePoint`.
    void Tally(const engine::OutputResult& result, const std::string& c, const std::string& shown, const std::string& codePoint);

    const Config& config_;
    ProgressMeter& meter_;
    std::ostream& out_;
    Manifest* manifest_;
    int recorded_ = 0;
    Counts counts_;
    std::vector<std::string> withoutFile_;
    /// The files named by code point because their names showed other files of the
    /// export, each as the summary tells it.
    std::vector<std::string> renamed_;
    bool stopped_ = false;
    bool refused_ = false;
    std::optional<PixelSize> pageSizeChosen_;
};

} // namespace cli
