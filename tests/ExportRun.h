#pragma once
// Runs inkcast-export (its path is INKCAST_EXPORT) as a user would, and looks at what it
// left: its exit status, what it printed and the files in a folder.

#include "TempDir.h"
#include "Unprivileged.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

struct ExportResult {
    int status;
    std::string out;
    std::string err;
};

/// The inkcast-export that Export runs: the build's, or in a test run as nobody the copy
/// placed where that user can reach it.
inline std::string ExportProgram()
{
    const char* staged = std::getenv(kStagedExportVariable);
    return staged != nullptr ? staged : INKCAST_EXPORT;
}

/// Whether the inkcast-export under test is the Windows build, run under Wine through a
/// script (INKCAST_STAGED_EXPORT) by the Windows build's tests.
inline bool ExportsOnWindows()
{
    const char* system = std::getenv("INKCAST_EXPORT_SYSTEM");
    return system != nullptr && std::string(system) == "windows";
}

/// Runs inkcast-export (or `program`) with `args` (already quoted for the shell), with
/// `environment` (NAME='value' assignments) in front.
inline ExportResult Export(const std::string& args, const std::string& environment = "", const std::string& program = ExportProgram())
{
    TempDir io;
    const std::string command = environment + " '" + program + "' " + args + " >'" + (io / "out") + "' 2>'" + (io / "err")
        + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(io / "out"), ReadBytes(io / "err")};
}

/// `s` quoted for the shell.
inline std::string Q(const std::string& s) { return "'" + s + "'"; }

/// Every file of `folder` by name, with its bytes.
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
}

/// The manifest's rows (after its header) split into fields.
inline std::vector<std::vector<std::string>> ManifestRows(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}
