// Every-character reading of long lists: inkcast-export's way (the list opened and
// decided, read through its decoder and the text stream, each Character collected into
// the distinct list) against a floor, a plain loop that reads the file in 64 KiB blocks
// and steps over it Character by Character (a lead byte and its trail as one), counting
// them. Then inkcast-export itself on the same list as a dry run.
//
// Lists of 10 MB and 200 MB are generated: CP932 text of the JIS X 0208 kanji, kana and
// ASCII in lines, a few thousand distinct Characters. Each round runs each reader in a
// process of its own, so that its peak memory is its own; the rounds alternate them.
//
// Usage: inkcast_list_bench [rounds]   (default 5)
// The lists go to a fresh folder under $TMPDIR (else /tmp), removed at the end.

#include "Classes.h"
#include "ChildRuns.h"
#include "CodePage.h"
#include "Collector.h"
#include "JisKanji.h"
#include "Kernel.h"
#include "ListInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// Where a reader leaves its count, so that its work is not optimised away.
volatile std::size_t g_sink = 0;

/// The floor: 64 KiB blocks, one Character at a time, counted.
void Floor(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    static char block[64 * 1024];
    std::size_t characters = 0;
    bool trail = false;
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            if (trail) {
                trail = false;
                continue;
            }
            ++characters;
            trail = IsDBCSLeadByte(static_cast<BYTE>(block[i])) != 0;
        }
    }
    ::close(fd);
    g_sink = characters;
}

/// inkcast-export's reading: the list opened as it opens it, every Character collected.
void Reader(const std::string& path)
{
    std::string error;
    const auto list = cli::ListInput::Open(path, "auto", error, true);
    if (!list)
        ::_exit(1);
    TStringList characters;
    characters.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    while (engine::CollectStep(list->Stream(), true, line, character, characters) != engine::Collected::End) {
    }
    g_sink = static_cast<std::size_t>(characters.Count());
}

/// A CP932 list of about `bytes` bytes.
void Generate(const std::string& path, std::size_t bytes)
{
    const std::vector<std::string> kanji = JisKanji();
    std::vector<std::string> pool(kanji.begin(), kanji.begin() + 3000);
    for (unsigned kana = 0x829F; kana <= 0x82F1; ++kana)
        pool.push_back({static_cast<char>(kana >> 8), static_cast<char>(kana & 0xFF)});
    for (char c = '!'; c <= '~'; ++c)
        pool.emplace_back(1, c);
    std::mt19937 random(42);
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        text += pool[random() % pool.size()];
        const unsigned r = random() % 40;
        text += r == 0 ? "\r\n" : r == 1 ? " " : "";
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder
        = std::filesystem::path(UserTempFolder()) / ("inkcast-list-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "out");
    std::printf("every-character reading, %d rounds; median [min-max]\n", rounds);
    std::printf("%8s %-28s %12s %14s %16s\n", "list", "reader", "ns/byte", "x floor", "peak MB");
    for (const std::size_t megabytes : {10, 200}) {
        const std::string list = (folder / ("list-" + std::to_string(megabytes) + ".txt")).string();
        Generate(list, megabytes * 1000 * 1000);
        const double bytes = static_cast<double>(std::filesystem::file_size(list));
        std::vector<double> floor, reader, exporter, ratio, exporterRatio, floorPeak, readerPeak, exporterPeak;
        const std::string out = (folder / "out").string();
        for (int round = 0; round < rounds; ++round) {
            const Run f = InChild([&] { Floor(list); });
            const Run r = InChild([&] { Reader(list); });
            const Run e = RunProgram({INKCAST_EXPORT, "-n", "-a", "-q", "-o", out, list});
            floor.push_back(f.seconds / bytes * 1e9);
            reader.push_back(r.seconds / bytes * 1e9);
            exporter.push_back(e.seconds / bytes * 1e9);
            ratio.push_back(r.seconds / f.seconds);
            exporterRatio.push_back(e.seconds / f.seconds);
            floorPeak.push_back(f.peakMegabytes);
            readerPeak.push_back(r.peakMegabytes);
            exporterPeak.push_back(e.peakMegabytes);
        }
        const auto row = [&](const char* name, const std::vector<double>& time, const std::vector<double>* times,
                             const std::vector<double>& peak) {
            const std::string factor = times != nullptr ? MedianAndRange(*times) : "";
            std::printf("%5zu MB %-28s %12.2f %14s %7.1f (max %.1f)\n", megabytes, name, Median(time), factor.c_str(), Median(peak),
                        *std::max_element(peak.begin(), peak.end()));
        };
        row("floor: 64 KiB blocks", floor, nullptr, floorPeak);
        row("inkcast-export's reading", reader, &ratio, readerPeak);
        row("inkcast-export -n -a (whole)", exporter, &exporterRatio, exporterPeak);
    }
    std::printf("targets: reading at most 3 times the floor; peak memory under 64 MB\n");
    std::filesystem::remove_all(folder);
    return 0;
}
