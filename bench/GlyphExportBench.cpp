// Glyphs per second for the work of one export step (clear, draw, metrics, ink scan,
// crop, bitmap bytes, file name, file write) on the JIS X 0208 kanji of code page 932,
// at 12, 32 and 96 pixels, against the 1 ms pause that paces every step of a job.
//
// Then times inkcast-export on the same kanji, one a line, at 32 pixels in IPAGothic,
// side by side with its floor, inkcast_render_floor (FreeType and a file write per glyph,
// nothing more): the best of three runs of each, into a fresh folder every run.
//
// Usage: inkcast_glyph_bench [face]   (default ＭＳ ゴシック)
// The files go to a fresh folder under $TMPDIR (else /tmp), removed at the end.

#include "BitmapFile.h"
#include "CodePage.h"
#include "FileWriter.h"
#include "Gdi.h"
#include "GlyphCapture.h"
#include "GlyphName.h"
#include "Graphics.h"
#include "JisKanji.h"
#include "Kernel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 240;
constexpr COLORREF kBackColor = RGB(255, 255, 255);

struct Timings {
    double capture = 0;
    double bytes = 0;
    double write = 0;
    int files = 0;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

/// Runs the export step for every Character as the window does, into `folder`.
Timings ExportAll(const std::vector<std::string>& characters, const std::string& face, int pixels, const std::string& folder)
{
    HDC window = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, kSurfaceWidth, kSurfaceHeight);
    SelectObject(dc, bitmap);
    Timings t;
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        TFont font;
        font.SetName(face);
        font.SetHeight(-pixels);
        font.SetCharset(SHIFTJIS_CHARSET);
        const bool vertical = !face.empty() && face[0] == '@';
        const RECT all{0, 0, kSurfaceWidth, kSurfaceHeight};
        for (const std::string& character : characters) {
            const auto start = Clock::now();
            HDC surface = canvas.Handle();
            HGDIOBJ old = SelectObject(surface, font.Handle());
            canvas.Brush().SetColor(static_cast<TColor>(kBackColor));
            canvas.FillRect(all);
            const auto capture = engine::CaptureGlyph(surface, vertical, character, engine::GlyphSurface{0, 0, kSurfaceWidth, kBackColor});
            const auto captured = Clock::now();
            t.capture += Seconds(captured - start);
            if (capture && capture->crop) {
                const auto bytes = engine::BuildBitmapFile(capture->pixels, *capture->crop, kBackColor);
                const auto built = Clock::now();
                t.bytes += Seconds(built - captured);
                const auto path = engine::GlyphFilePath(folder, "", character);
                if (bytes && path && !engine::WriteWholeFile(*path, *bytes))
                    ++t.files;
                t.write += Seconds(Clock::now() - built);
            }
            SelectObject(surface, old);
        }
    }
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, window);
    return t;
}

/// The file of the face fontconfig gives for `family`.
std::string FontFile(const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

/// The best wall time of three runs of `command`, each into an emptied `folder`.
double BestOfThree(const std::string& command, const std::filesystem::path& folder)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            return 0;
        }
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

/// inkcast-export against its floor on the kanji at 32 pixels.
void CommandLineAgainstFloor(const std::vector<std::string>& kanji, const std::filesystem::path& folder)
{
    const std::filesystem::path list = folder / "jis-kanji.txt";
    {
        std::FILE* out = std::fopen(list.c_str(), "wb");
        for (const std::string& k : kanji)
            std::fprintf(out, "%s\n", k.c_str());
        std::fclose(out);
    }
    const std::filesystem::path files = folder / "files";
    const std::string exportCommand = std::string("'") + INKCAST_EXPORT + "' -q --pixels 32 -f IPAGothic -o '" + files.string()
        + "' '" + list.string() + "'";
    const std::string floorCommand = std::string("'") + INKCAST_RENDER_FLOOR + "' '" + FontFile("IPAGothic") + "' 32 '"
        + list.string() + "' '" + files.string() + "' >/dev/null";
    const double exporter = BestOfThree(exportCommand, files);
    const double floor = BestOfThree(floorCommand, files);
    const double n = static_cast<double>(kanji.size());
    std::printf("\ninkcast-export at 32 pixels, IPAGothic, %zu kanji (best of 3 runs)\n", kanji.size());
    std::printf("%-30s %10s %10s\n", "", "glyphs/s", "seconds");
    std::printf("%-30s %10.0f %10.3f\n", "inkcast-export", n / exporter, exporter);
    std::printf("%-30s %10.0f %10.3f\n", "floor: FreeType + file write", n / floor, floor);
    std::printf("inkcast-export takes %.2f times the floor's time (target: at most 1.5)\n", exporter / floor);
}

} // namespace

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    const std::string face = argc > 1 ? argv[1] : "ＭＳ ゴシック";
    const std::vector<std::string> kanji = JisKanji();
    const std::filesystem::path folder = std::filesystem::path(UserTempFolder()) / ("inkcast-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);

    std::printf("face %s, %zu kanji, surface %dx%d, files in %s\n", face.c_str(), kanji.size(), kSurfaceWidth, kSurfaceHeight, folder.c_str());
    std::printf("%6s %7s %10s %10s %9s %9s %9s %12s\n", "pixels", "files", "glyphs/s", "us/glyph", "draw+scan", "bytes", "write", "of 1 ms step");
    for (int pixels : {12, 32, 96}) {
        // Each size writes new files into a folder of its own, as a job into a new folder does.
        const std::filesystem::path sized = folder / std::to_string(pixels);
        std::filesystem::create_directories(sized);
        const Timings t = ExportAll(kanji, face, pixels, sized.string() + "/");
        const double total = t.capture + t.bytes + t.write;
        const double n = static_cast<double>(kanji.size());
        std::printf("%6d %7d %10.0f %10.1f %9.1f %9.1f %9.1f %11.1f%%\n", pixels, t.files, n / total, total / n * 1e6, t.capture / n * 1e6, t.bytes / n * 1e6,
                    t.write / n * 1e6, total / n / 1e-3 * 100);
    }
    // A job pauses 1 ms in each step: for a list of one kanji a line, one step reads a
    // line, one writes a work-file line and one exports a glyph, 3 ms per kanji in all.
    std::printf("pacing floor of a job over a list of these kanji, one a line: %.1f s\n", 3 * static_cast<double>(kanji.size()) * 1e-3);
    CommandLineAgainstFloor(kanji, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
