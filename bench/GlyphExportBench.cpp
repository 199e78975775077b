// Glyphs per second for the work of one export step (clear, draw, metrics, ink scan,
// crop, bitmap bytes, file name, file write, all through the engine's exporter) on the JIS X 0208 kanji of code page 932,
// at 12, 32 and 96 pixels, against the 1 ms pause that paces every step of a job.
// (inkcast-export as a whole is measured by inkcast_export_bench.)
//
// Usage: inkcast_glyph_bench [face]   (default ＭＳ ゴシック)
// The files go to a fresh folder under $TMPDIR (else /tmp), removed at the end.

#include "CodePage.h"
#include "Gdi.h"
#include "GlyphDrawer.h"
#include "GlyphFiles.h"
#include "GlyphSurface.h"
#include "Graphics.h"
#include "JisKanji.h"
#include "Kernel.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
    double drawn = 0; ///< clearing, drawing, metrics, ink scan and naming (a dry run)
    double total = 0; ///< the whole export step, file included
    int files = 0;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

/// Exports every Character through the engine as the window does: once as a dry run,
/// which draws and names each glyph, then into `folder`.
Timings ExportAll(const std::vector<std::string>& characters, const std::string& face, int pixels, const std::string& folder)
{
    TFont font;
    font.SetName(face);
    font.SetHeight(-pixels);
    font.SetCharset(SHIFTJIS_CHARSET);
    engine::GlyphDrawer drawer(engine::kSurfaceWidth, engine::kSurfaceHeight, font, {}, {});
    Timings t;
    engine::BitmapFiles names(folder, "", true);
    engine::BitmapFiles files(folder, "");
    for (engine::GlyphOutput* output : {static_cast<engine::GlyphOutput*>(&names), static_cast<engine::GlyphOutput*>(&files)}) {
        const auto start = Clock::now();
        for (const std::string& character : characters) {
            const engine::GlyphReport report = drawer.Export(character, *output);
            if (output == &files && report.outcome == engine::GlyphOutcome::Written)
                ++t.files;
        }
        (output == &names ? t.drawn : t.total) = Seconds(Clock::now() - start);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    const std::string face = argc > 1 ? argv[1] : "ＭＳ ゴシック";
    const std::vector<std::string> kanji = JisKanji();
    const std::filesystem::path folder = std::filesystem::path(UserTempFolder()) / ("inkcast-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);

    std::printf("face %s, %zu kanji, surface %dx%d, files in %s\n", face.c_str(), kanji.size(), engine::kSurfaceWidth,
                engine::kSurfaceHeight, folder.c_str());
    std::printf("%6s %7s %10s %10s %11s %9s %12s\n", "pixels", "files", "glyphs/s", "us/glyph", "draw+name", "file", "of 1 ms step");
    for (int pixels : {12, 32, 96}) {
        // Each size writes new files into a folder of its own, as a job into a new folder does.
        const std::filesystem::path sized = folder / std::to_string(pixels);
        std::filesystem::create_directories(sized);
        const Timings t = ExportAll(kanji, face, pixels, sized.string() + "/");
        const double n = static_cast<double>(kanji.size());
        std::printf("%6d %7d %10.0f %10.1f %11.1f %9.1f %11.1f%%\n", pixels, t.files, n / t.total, t.total / n * 1e6,
                    t.drawn / n * 1e6, (t.total - t.drawn) / n * 1e6, t.total / n / 1e-3 * 100);
    }
    // A job pauses 1 ms in each step: for a list of one kanji a line, one step reads a
    // line, one writes a work-file line and one exports a glyph, 3 ms per kanji in all.
    std::printf("pacing floor of a job over a list of these kanji, one a line: %.1f s\n", 3 * static_cast<double>(kanji.size()) * 1e-3);
    std::filesystem::remove_all(folder);
    return 0;
}
