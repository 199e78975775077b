// Runs the window's export job once and keeps its files, so that a script can set what two
// builds of the window write side by side (scripts/compare-builds).
//
// Usage: inkcast_window_job LIST FOLDER FACE PIXELS
// The list is read as the window reads it (the first character of each line, in the ANSI
// code page of the locale), and the files go to FOLDER, made when missing. Each message the
// job shows is printed on standard output; the run ends with the first that needs only OK.

#include "CodePage.h"
#include "WindowJob.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: inkcast_window_job LIST FOLDER FACE PIXELS\n");
        return 2;
    }
    const std::string list = argv[1];
    const std::string folder = argv[2];
    const std::string face = argv[3];
    char* end = nullptr;
    const long pixels = std::strtol(argv[4], &end, 10);
    if (*argv[4] == '\0' || *end != '\0' || pixels < 1 || pixels > 2000) {
        std::fprintf(stderr, "inkcast_window_job: PIXELS must be a whole number from 1 to 2000, not \"%s\"\n", argv[4]);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "inkcast_window_job: cannot make \"%s\": %s\n", folder.c_str(), error.message().c_str());
        return 2;
    }

    InitAnsiCodePageFromLocale();
    int qtArgc = 1;
    WindowJob job(qtArgc, argv);
    job.Run(list, folder, face, static_cast<int>(pixels));
    for (const std::string& message : job.Messages())
        std::printf("%s\n", message.c_str());
    return 0;
}
