// inkcast-export against its floor on the JIS X 0208 list (its 6,879 characters, CP932,
// one a line), each run a process of its own into a fresh folder, the programs
// interleaved in every round:
//
//   floor        inkcast_render_floor --gdi: FreeType loads and renders each glyph with the
//                settings the GDI stand-in chooses for the face at that size, and one
//                fopen, fwrite and fclose writes a 24-bit BMP of it. The ratios are to it.
//   -j 1         inkcast-export drawing on its main thread alone
//   -j N         inkcast-export with its default, one worker a core
//   plain        inkcast_render_floor without --gdi: FreeType's default load and render; the
//                exports are set against it too, each against the plain run of its round
//   Pillow       bench/pillow_export.py, where Python has Pillow (else "skipped")
//
// at 12, 32, 96 and 200 pixels. Then, at 32 pixels, an export run again over its own
// folder against the same export into a fresh one; the start-up: a one-character list
// against `fc-match FACE`, which pays fontconfig's own start as inkcast-export does, the
// two alternated many times a round; and the peak memory of exports at 2000 pixels on a
// surface as large as the glyphs need, where the workers' memory counts: with -j 1 and
// -j 32, on two characters and on 64. Last, the atlas: the same list at 32 pixels packed
// into a texture atlas (--atlas) with -j 1 and -j 2, against the same floor, which draws
// the same glyphs; and the atlas of distance fields (--distance-field 4) against
// inkcast_render_floor --sdf 4, FreeType's sdf renderer over the same outlines. And the
// Hangul syllables, beyond the code page, in Droid Sans Fallback at 32 pixels against the
// floor drawing the same code points.
//
// Usage: inkcast_export_bench [rounds] [face] [program...]   (default 5 rounds, IPAGothic,
//                                                           the inkcast-export of this build)
//        inkcast_export_bench memory [rounds] [face] [program...]   the peak memory alone
//        inkcast_export_bench atlas [rounds] [face]    the atlases alone
//        inkcast_export_bench hangul [rounds] [face]   the Hangul syllables alone (default
//                                                      face Droid Sans Fallback)
//        inkcast_export_bench wine WINE-ENV FLOOR-EXE EXPORT-EXE [rounds] [face]
//            the Windows build under Wine: the same list at 12 and 32 pixels, -j 1 and -j 2,
//            EXPORT-EXE (inkcast-export.exe) against FLOOR-EXE (inkcast_gdi_floor.exe: the
//            system's GDI and a file write per glyph), each run as `WINE-ENV wine PROGRAM`,
//            WINE-ENV being a Windows build's wine-env, which runs it in the tests' prefix.
// Each PROGRAM is an inkcast-export to measure, each run in every round beside the others
// and the same floors, so that two builds are compared under the same load.
// The files go to a fresh folder under $TMPDIR (else /tmp), removed at the end.

#include "NamedChars.h"
#include "ChildRuns.h"
#include "CodePage.h"
#include "DrawingPool.h"
#include "FontCatalog.h"
#include "Kernel.h"
#include "ProcessLimits.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Whether /usr/bin/python3 can import Pillow.
bool HavePillow()
{
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

/// The JIS X 0208 set written as a CP932 list, one character a line, at `path`.
bool WriteJisList(const fs::path& path)
{
    std::string error;
    const auto points = cli::CharsOfSet("jis0208", error, {});
    if (!points) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::string text;
    for (const char32_t cp : *points) {
        if (const auto ansi = Utf8ToAnsi(Utf8Of(cp)))
            text += *ansi + "\r\n";
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0;
}

/// Empties `folder` (made anew) and runs `args` in it; the run's wall time.
double IntoFreshFolder(const std::vector<std::string>& args, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    return RunProgram(args).seconds;
}

std::size_t FilesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

/// The peak memory of exports at 2000 pixels with --surface auto, each into a fresh
/// folder, over `rounds` rounds, for each of `programs`.
void PeakMemory(const std::vector<std::string>& programs, int rounds, const std::string& face, const fs::path& out)
{
    std::printf("\npeak memory at --pixels 2000 --surface auto, median [min-max] over %d rounds:\n", rounds);
    struct Case {
        const char* jobs;
        const char* chars;
        const char* what;
    };
    const Case cases[] = {
        {"1", "U+3042,U+3044", "-j 1, 2 characters"},
        {"32", "U+3042,U+3044", "-j 32, 2 characters"},
        {"1", "U+3041-U+3080", "-j 1, 64 characters"},
        {"32", "U+3041-U+3080", "-j 32, 64 characters"},
    };
    for (const Case& c : cases) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::vector<std::string> exporter{programs[p], "-q", "-j", c.jobs, "-f", face, "--pixels", "2000", "--surface", "auto",
                                                    "--chars", c.chars, "-o", out.string()};
            std::vector<double> megabytes;
            for (int round = 0; round < rounds; ++round) {
                fs::remove_all(out);
                fs::create_directories(out);
                megabytes.push_back(RunProgram(exporter).peakMegabytes);
            }
            std::printf("  %-22s [%zu] %s MB\n", c.what, p + 1, MedianAndRange(megabytes, 0).c_str());
        }
    }
}

/// Runs `floor`, then `exporter` (the command that starts inkcast-export) with -j 1 and
/// with -j 2 and `arguments`, each into a fresh `out`, over `rounds` rounds; prints the
/// floor's time and each export's as a multiple of the floor's of its round.
void JobsAgainstFloor(int rounds, const std::vector<std::string>& floor, const std::vector<std::string>& exporter,
                      const std::vector<std::string>& arguments, const fs::path& out)
{
    std::vector<double> floors, ratios[2];
    for (int round = 0; round < rounds; ++round) {
        const double f = IntoFreshFolder(floor, out);
        floors.push_back(f);
        for (int jobs = 1; jobs <= 2; ++jobs) {
            std::vector<std::string> command = exporter;
            command.insert(command.end(), {"-q", "-j", std::to_string(jobs)});
            command.insert(command.end(), arguments.begin(), arguments.end());
            ratios[jobs - 1].push_back(IntoFreshFolder(command, out) / f);
        }
    }
    std::printf("  floor %.3f s; -j 1 %s; -j 2 %s\n", Median(floors), MedianAndRange(ratios[0]).c_str(), MedianAndRange(ratios[1]).c_str());
}

/// The atlas of the list at 32 pixels, with -j 1 and -j 2, against the floor at 32 pixels,
/// then the atlas of its distance fields against the sdf floor,
/// over `rounds` rounds.
void AtlasAgainstFloor(int rounds, const std::string& face, const std::string& fontFile, const fs::path& list, const fs::path& out)
{
    std::printf("\nthe atlas (--atlas) at 32 pixels, time as a multiple of the floor's: median [min-max] over %d rounds\n", rounds);
    JobsAgainstFloor(rounds, {INKCAST_RENDER_FLOOR, "--gdi", fontFile, "32", list.string(), out.string()}, {INKCAST_EXPORT},
                     {"-o", out.string(), "-f", face, "--pixels", "32", "--atlas", "jis", list.string()}, out);

    std::printf("\nthe atlas of distance fields (--distance-field 4) at 32 pixels, time as a multiple of the sdf floor's "
                "(inkcast_render_floor --sdf 4): median [min-max] over %d rounds\n",
                rounds);
    JobsAgainstFloor(rounds, {INKCAST_RENDER_FLOOR, "--sdf", "4", fontFile, "32", list.string(), out.string()}, {INKCAST_EXPORT},
                     {"-o", out.string(), "-f", face, "--pixels", "32", "--atlas", "jis", "--distance-field", "4", list.string()}, out);
}

/// The Hangul syllables (--charset hangul) at 32 pixels in `face`, drawn beyond the code
/// page, with -j 1 and -j 2, against the floor drawing the same code points from a UTF-8
/// list.
void HangulAgainstFloor(int rounds, const std::string& face, const fs::path& work, const fs::path& out)
{
    const auto fontFile = ResolveFaceFile(face, FW_NORMAL, false, DEFAULT_CHARSET, 32);
    const fs::path list = work / "hangul.txt";
    std::string text = "\xEF\xBB\xBF";
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp)
        text += Utf8Of(cp) + "\n";
    std::FILE* file = std::fopen(list.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file == nullptr || std::fclose(file) != 0 || !written || !fontFile) {
        std::fprintf(stderr, "inkcast_export_bench: cannot write the Hangul list or find the face %s\n", face.c_str());
        return;
    }
    std::printf("\n--charset hangul (11,172 syllables beyond the code page) in %s at 32 pixels, time as a multiple of the\n"
                "floor's drawing the same code points: median [min-max] over %d rounds\n",
                face.c_str(), rounds);
    JobsAgainstFloor(rounds, {INKCAST_RENDER_FLOOR, "--gdi", fontFile->path, "32", list.string(), out.string()}, {INKCAST_EXPORT},
                     {"-o", out.string(), "-f", face, "--pixels", "32", "--charset", "hangul"}, out);
}

/// Where a Windows program under Wine finds `path`: on drive Z:, the root of the file system.
std::string OnWineDrive(const fs::path& path)
{
    return "Z:" + path.string();
}

/// The Windows build under Wine: `exportExe` with -j 1 and -j 2 against `floorExe`, on the
/// JIS list at 12 and 32 pixels in `face`. One wineserver serves every run, made
/// persistent (or taken as it runs) and started with Wine's own services (wineboot) before
/// the first, so that no run pays for starting them; it is stopped at the end, so the
/// build's Windows tests should not run meanwhile.
int UnderWine(const std::string& wineEnv, const std::string& floorExe, const std::string& exportExe, int rounds, const std::string& face,
              const fs::path& work)
{
    const fs::path list = work / "jis0208.txt";
    const fs::path out = work / "out";
    if (!WriteJisList(list))
        return 1;
    // Wine's server and services stay in the background: their output goes nowhere.
    if (!RunProgram({wineEnv, "sh", "-c", "exec </dev/null >/dev/null 2>&1; wineserver -p; wine wineboot"}).succeeded)
        return 1;
    std::printf("JIS X 0208 (%s), face %s, %d rounds, fresh folder each run, under Wine (%s)\n"
                "time as a multiple of the GDI floor's of the same round: median [min-max]\n",
                list.c_str(), face.c_str(), rounds, wineEnv.c_str());
    for (const int pixels : {12, 32}) {
        const std::string size = std::to_string(pixels);
        std::printf("%d pixels:\n", pixels);
        JobsAgainstFloor(rounds, {wineEnv, "wine", floorExe, face, size, OnWineDrive(list), OnWineDrive(out)}, {wineEnv, "wine", exportExe},
                         {"-o", OnWineDrive(out), "-f", face, "--pixels", size, OnWineDrive(list)}, out);
    }
    RunProgram({wineEnv, "wineserver", "-k"});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetAnsiCodePage(932);
    const fs::path work = fs::path(UserTempFolder()) / ("inkcast-export-bench-" + std::to_string(::getpid()));
    if (argc > 1 && std::string(argv[1]) == "wine") {
        if (argc < 5) {
            std::fprintf(stderr, "usage: %s wine WINE-ENV FLOOR-EXE EXPORT-EXE [rounds] [face]\n", argv[0]);
            return 2;
        }
        fs::create_directories(work);
        const int status = UnderWine(argv[2], argv[3], argv[4], argc > 5 ? std::max(1, std::atoi(argv[5])) : 5,
                                     argc > 6 ? argv[6] : "IPAGothic", work);
        fs::remove_all(work);
        return status;
    }
    const bool memoryAlone = argc > 1 && std::string(argv[1]) == "memory";
    const bool atlasAlone = argc > 1 && std::string(argv[1]) == "atlas";
    const bool hangulAlone = argc > 1 && std::string(argv[1]) == "hangul";
    const int first = memoryAlone || atlasAlone || hangulAlone ? 2 : 1;
    const int rounds = argc > first ? std::max(1, std::atoi(argv[first])) : 5;
    const std::string face = argc > first + 1 ? argv[first + 1] : "IPAGothic";
    std::vector<std::string> programs(argv + std::min(argc, first + 2), argv + argc);
    if (programs.empty())
        programs.push_back(INKCAST_EXPORT);
    fs::create_directories(work);
    for (std::size_t p = 0; p < programs.size(); ++p)
        std::printf("[%zu] %s\n", p + 1, programs[p].c_str());
    if (memoryAlone) {
        PeakMemory(programs, rounds, face, work / "out");
        fs::remove_all(work);
        return 0;
    }
    if (hangulAlone) {
        HangulAgainstFloor(rounds, argc > first + 1 ? argv[first + 1] : "Droid Sans Fallback", work, work / "out");
        fs::remove_all(work);
        return 0;
    }
    const fs::path list = work / "jis0208.txt";
    const fs::path out = work / "out";
    const auto fontFile = ResolveFaceFile(face, FW_NORMAL, false, SHIFTJIS_CHARSET, 32);
    if (!WriteJisList(list) || !fontFile) {
        std::fprintf(stderr, "inkcast_export_bench: cannot write the list or find the face %s\n", face.c_str());
        return 1;
    }
    if (atlasAlone) {
        AtlasAgainstFloor(rounds, face, fontFile->path, list, out);
        fs::remove_all(work);
        return 0;
    }
    const bool pillow = HavePillow();
    const int cores = platform::UsableCores();
    const std::string all = "-j " + std::to_string(cores);
    std::printf("JIS X 0208 (%s), face %s (%s), %d cores, %d rounds, fresh folder each run\n", list.c_str(), face.c_str(),
                fontFile->path.c_str(), cores, rounds);
    std::printf("time as a multiple of the floor's and of the plain floor's of the same round: median [min-max]\n");
    std::printf("%6s %4s %20s %20s %20s %20s\n", "pixels", "", "-j 1 / floor", (all + " / floor").c_str(), "-j 1 / plain",
                (all + " / plain").c_str());

    for (const int pixels : {12, 32, 96, 200}) {
        const std::string size = std::to_string(pixels);
        const std::vector<std::string> floor{INKCAST_RENDER_FLOOR, "--gdi", fontFile->path, size, list.string(), out.string()};
        const std::vector<std::string> plain{INKCAST_RENDER_FLOOR, fontFile->path, size, list.string(), out.string()};
        const std::vector<std::string> script{"/usr/bin/python3", INKCAST_PILLOW_SCRIPT, fontFile->path, size, list.string(), out.string()};
        std::vector<double> floors, plains, scripts;
        // For each program, its times with -j 1 and with the default.
        std::vector<std::vector<double>> single(programs.size()), every(programs.size());
        for (int round = 0; round < rounds; ++round) {
            floors.push_back(IntoFreshFolder(floor, out));
            for (std::size_t p = 0; p < programs.size(); ++p) {
                const std::vector<std::string> exporter{programs[p], "-q", "-f", face, "--pixels", size, "-o", out.string(), list.string()};
                std::vector<std::string> one = exporter;
                one.insert(one.begin() + 1, {"-j", "1"});
                single[p].push_back(IntoFreshFolder(one, out));
                every[p].push_back(IntoFreshFolder(exporter, out));
            }
            plains.push_back(IntoFreshFolder(plain, out));
            if (pillow)
                scripts.push_back(IntoFreshFolder(script, out));
        }
        // Each time over the floor of its own round.
        const auto over = [](const std::vector<double>& times, const std::vector<double>& by) {
            std::vector<double> ratios(times.size());
            for (std::size_t k = 0; k < times.size(); ++k)
                ratios[k] = times[k] / by[k];
            return MedianAndRange(ratios);
        };
        std::printf("%6d floor %.3f s, plain floor %.3f s (%s of the floor), Pillow script %s of the floor, %s of the plain floor\n",
                    pixels, Median(floors), Median(plains), over(plains, floors).c_str(), pillow ? over(scripts, floors).c_str() : "skipped",
                    pillow ? over(scripts, plains).c_str() : "skipped");
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::printf("%6s [%zu] %20s %20s %20s %20s\n", "", p + 1, over(single[p], floors).c_str(), over(every[p], floors).c_str(),
                        over(single[p], plains).c_str(), over(every[p], plains).c_str());
        }
    }
    std::printf("targets: %s at most 0.7 of the plain floor, -j 1 at most 1.1 of it\n", all.c_str());

    // Overwriting: the same export into the folder it has just filled.
    std::printf("\nan export at 32 pixels run again over its own files, as a multiple of the fresh export (target: at most 0.8):\n");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::vector<std::string> exporter{programs[p], "-q", "-f", face, "--pixels", "32", "-o", out.string(), list.string()};
        std::vector<double> ratios;
        std::size_t files = 0;
        for (int round = 0; round < rounds; ++round) {
            const double fresh = IntoFreshFolder(exporter, out);
            ratios.push_back(RunProgram(exporter).seconds / fresh);
            files = FilesIn(out);
        }
        std::printf("  [%zu] %s over %zu files\n", p + 1, MedianAndRange(ratios).c_str(), files);
    }

    // Start-up: one character, alternated with fc-match many times a round.
    {
        const fs::path one = work / "one.txt";
        {
            std::FILE* f = std::fopen(one.c_str(), "wb");
            std::fputs("\x82\xa0\r\n", f);
            std::fclose(f);
        }
        const std::vector<std::string> match{"fc-match", face};
        constexpr int kAlternations = 25;
        std::vector<double> matchMs;
        std::vector<std::vector<double>> ratios(programs.size()), exporterMs(programs.size());
        for (int round = 0; round < rounds; ++round) {
            std::vector<double> m;
            std::vector<std::vector<double>> e(programs.size());
            for (int i = 0; i < kAlternations; ++i) {
                m.push_back(RunProgram(match).seconds);
                for (std::size_t p = 0; p < programs.size(); ++p)
                    e[p].push_back(IntoFreshFolder({programs[p], "-q", "-f", face, "-o", out.string(), one.string()}, out));
            }
            matchMs.push_back(Median(m) * 1e3);
            for (std::size_t p = 0; p < programs.size(); ++p) {
                exporterMs[p].push_back(Median(e[p]) * 1e3);
                ratios[p].push_back(Median(e[p]) / Median(m));
            }
        }
        std::printf("\na one-character list against fc-match %s (%s ms), as a multiple of it (target: at most 1.3):\n", face.c_str(),
                    MedianAndRange(matchMs, 1).c_str());
        for (std::size_t p = 0; p < programs.size(); ++p)
            std::printf("  [%zu] %s (%s ms)\n", p + 1, MedianAndRange(ratios[p]).c_str(), MedianAndRange(exporterMs[p], 1).c_str());
    }
    PeakMemory(programs, rounds, face, out);
    AtlasAgainstFloor(rounds, face, fontFile->path, list, out);
    HangulAgainstFloor(rounds, "Droid Sans Fallback", work, out);
    fs::remove_all(work);
    return 0;
}
