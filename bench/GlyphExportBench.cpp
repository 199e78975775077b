// Glyphs per second for the work of one export step (clear, draw, metrics, ink scan,
// crop, bitmap bytes, file name, file write) on the JIS X 0208 kanji of code page 932,
// at 12, 32 and 96 pixels, against the 1 ms pause that paces every step of a job.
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
#include "Kernel.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 240;
constexpr COLORREF kBackColor = RGB(255, 255, 255);

/// The kanji of JIS X 0208 (rows 16 to 84) as CP932 Characters: 0x889F to 0xEAA4,
/// each code that converts to a CJK unified ideograph.
std::vector<std::string> JisKanji()
{
    std::vector<std::string> kanji;
    for (unsigned code = 0x889F; code <= 0xEAA4; ++code) {
        const unsigned lead = code >> 8;
        const unsigned trail = code & 0xFF;
        if ((lead > 0x9F && lead < 0xE0) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
            continue;
        const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
        const auto utf8 = AnsiToUtf8(character);
        if (!utf8 || utf8->size() != 3)
            continue;
        const unsigned cp = ((static_cast<unsigned char>((*utf8)[0]) & 0x0F) << 12) | ((static_cast<unsigned char>((*utf8)[1]) & 0x3F) << 6) |
                            (static_cast<unsigned char>((*utf8)[2]) & 0x3F);
        if (cp >= 0x4E00 && cp <= 0x9FFF)
            kanji.push_back(character);
    }
    return kanji;
}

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
                const auto bytes = engine::BuildBitmapFile([&canvas](int x, int y) { return canvas.Pixels(x, y); }, *capture->crop, kBackColor);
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
        const Timings t = ExportAll(kanji, face, pixels, folder.string() + "/");
        const double total = t.capture + t.bytes + t.write;
        const double n = static_cast<double>(kanji.size());
        std::printf("%6d %7d %10.0f %10.1f %9.1f %9.1f %9.1f %11.1f%%\n", pixels, t.files, n / total, total / n * 1e6, t.capture / n * 1e6, t.bytes / n * 1e6,
                    t.write / n * 1e6, total / n / 1e-3 * 100);
    }
    // A job pauses 1 ms in each step: for a list of one kanji a line, one step reads a
    // line, one writes a work-file line and one exports a glyph, 3 ms per kanji in all.
    std::printf("pacing floor of a job over a list of these kanji, one a line: %.1f s\n", 3 * static_cast<double>(kanji.size()) * 1e-3);
    std::filesystem::remove_all(folder);
    return 0;
}
