// The whole window job, driven by the message loop as a user's Start! click drives it, on
// the JIS X 0208 kanji one a line, against its floor: one 1 ms pause (Sleep(1), as the job
// pauses) for every step (a line read, a line written, a glyph exported, and the step that
// ends each phase), timed in the same process right after each job. A second floor adds
// what the system itself costs for the files: the same pauses, and as many files as the
// job wrote, of their mean size, each written whole in the plainest way (opened under a
// temporary name, written, closed, renamed to its own) into a fresh folder. Where making
// and renaming a file is dear (under Wine, a few milliseconds) the first floor cannot show
// what the job adds of its own.
//
// Usage: inkcast_job_bench [count] [pixels] [rounds]
//        (default: all 6355 kanji at 32 pixels, 3 rounds)
// On Linux it runs under Qt's offscreen platform; on Windows (and under Wine) the window
// is the system's own. The files go to a fresh folder, removed at the end.

#include "CodePage.h"
#include "Figures.h"
#include "JisKanji.h"
#include "Kernel.h"
#include "WindowJob.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    std::vector<std::string> kanji = JisKanji();
    if (argc > 1)
        kanji.resize(std::min(kanji.size(), static_cast<std::size_t>(std::atoi(argv[1]))));
    const int pixels = argc > 2 ? std::atoi(argv[2]) : 32;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    const std::filesystem::path folder =
        std::filesystem::path(UserTempFolder()) / ("inkcast-job-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "list.txt").string();
    {
        std::FILE* out = std::fopen(list.c_str(), "wb");
        for (const std::string& k : kanji)
            std::fprintf(out, "%s\n", k.c_str());
        std::fclose(out);
    }

    // Phase 1 reads a line a step and phase 2 writes one, phase 3 exports a glyph a step,
    // and each phase ends with one step more.
    const int steps = 3 * static_cast<int>(kanji.size()) + 3;
    std::printf("whole job, %zu kanji at %d pixels in IPAGothic, against one 1 ms pause per step (%d steps)\n", kanji.size(), pixels,
                steps);
    WindowJob job(argc, argv);
    std::vector<double> jobs, floors, ratios, fileFloors, fileRatios;
    for (int round = 0; round < rounds; ++round) {
        const std::filesystem::path files = folder / ("files" + std::to_string(round));
        std::filesystem::create_directories(files);
        jobs.push_back(SecondsOf([&] { job.Run(list, files.string(), "IPAGothic", pixels); }));
        floors.push_back(SecondsOf([&] {
            for (int step = 0; step < steps; ++step)
                Sleep(1);
        }));
        ratios.push_back(jobs.back() / floors.back());
        std::uintmax_t written = 0, bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(files)) {
            ++written;
            bytes += entry.file_size();
        }
        std::filesystem::remove_all(files);
        const std::vector<char> file(written ? bytes / written : 0, 'x');
        const std::filesystem::path plain = folder / ("plain" + std::to_string(round));
        std::filesystem::create_directories(plain);
        fileFloors.push_back(SecondsOf([&] {
            for (int step = 0; step < steps; ++step)
                Sleep(1);
            const std::string temporary = (plain / "file.tmp").string();
            for (std::uintmax_t i = 0; i < written; ++i) {
                std::FILE* out = std::fopen(temporary.c_str(), "wb");
                std::fwrite(file.data(), 1, file.size(), out);
                std::fclose(out);
                std::rename(temporary.c_str(), (plain / (std::to_string(i) + ".bmp")).string().c_str());
            }
        }));
        fileRatios.push_back(jobs.back() / fileFloors.back());
        std::filesystem::remove_all(plain);
        std::printf("  round %d: %ju files; job %.2f s; floor %.2f s, ratio %.3f; with whole files %.2f s, ratio %.3f\n", round + 1,
                    written, jobs.back(), floors.back(), ratios.back(), fileFloors.back(), fileRatios.back());
    }
    std::printf("median [min-max] over %d rounds: job %s s; floor %s s, the job takes %s times it; with whole files %s s, the "
                "job takes %s times it\n",
                rounds, MedianAndRange(jobs).c_str(), MedianAndRange(floors).c_str(), MedianAndRange(ratios, 3).c_str(),
                MedianAndRange(fileFloors).c_str(), MedianAndRange(fileRatios, 3).c_str());
    std::filesystem::remove_all(folder);
    return 0;
}
