// The whole window job, driven by the event loop as a user's Start! click drives it, on
// the JIS X 0208 kanji one a line, against its floor: one 1 ms pause for every step (a
// line read, a line written, a glyph exported, and the step that ends each phase).
//
// Usage: inkcast_job_bench [count] [pixels]   (default: all 6355 kanji at 32 pixels)
// Runs under Qt's offscreen platform; the files go to a fresh folder, removed at the end.

#include "CodePage.h"
#include "JisKanji.h"
#include "Kernel.h"
#include "WindowJob.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    std::vector<std::string> kanji = JisKanji();
    if (argc > 1)
        kanji.resize(std::min(kanji.size(), static_cast<std::size_t>(std::atoi(argv[1]))));
    const int pixels = argc > 2 ? std::atoi(argv[2]) : 32;

    const std::filesystem::path folder =
        std::filesystem::path(UserTempFolder()) / ("inkcast-job-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder / "files");
    const std::string list = (folder / "list.txt").string();
    {
        std::FILE* out = std::fopen(list.c_str(), "wb");
        for (const std::string& k : kanji)
            std::fprintf(out, "%s\n", k.c_str());
        std::fclose(out);
    }

    WindowJob job(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    job.Run(list, (folder / "files").string(), "IPAGothic", pixels);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::size_t files = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder / "files"), std::filesystem::directory_iterator()));
    // Phase 1 reads a line a step and phase 2 writes one, phase 3 exports a glyph a step,
    // and each phase ends with one step more.
    const double steps = 3.0 * static_cast<double>(kanji.size()) + 3.0;
    std::printf("whole job, %zu kanji at %d pixels in IPAGothic: %zu files in %.2f s\n", kanji.size(), pixels, files, seconds);
    std::printf("floor, one 1 ms pause per step (%.0f steps): %.2f s; the job takes %.2f times its floor\n", steps, steps / 1000.0,
                seconds / (steps / 1000.0));
    std::filesystem::remove_all(folder);
    return 0;
}
