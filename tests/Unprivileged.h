#pragma once
// Checks that need an unprivileged user: a folder without write permission stops every
// user but root. When the tests run as root, such a test runs again, alone, in a child
// test program as the user nobody (through setpriv), and the child's result is the
// test's; where no child can run, the test is reported as skipped, never as passed.
//
// The child does not run from the build tree, which nobody may be unable to reach (a
// clone under /root, or in a folder of mode 0700): it runs a copy of the test program
// placed in a folder of mode 0755 under /tmp, with copies of what it needs beside it.
//
// Use INKCAST_UNPRIVILEGED_ONLY(); at the top of the test body, or
// INKCAST_UNPRIVILEGED_ONLY(INKCAST_EXPORT); in a test that runs inkcast-export.

#include "TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

/// The environment variable that tells a child run as nobody where its copy of
/// inkcast-export is.
inline constexpr const char* kStagedExportVariable = "INKCAST_STAGED_EXPORT";

/// What became of a test that needs an unprivileged user.
struct UnprivilegedRun {
    bool here = false;   ///< not root: the body runs in this process
    bool skip = false;   ///< no child could run it
    bool passed = false; ///< the child passed it
    std::string message; ///< why it was skipped, or what the child printed when it failed
};

namespace unprivileged {

constexpr int kNobody = 65534;

/// Copies `from` to `to` with `mode`; the error's text, or empty.
inline std::string Stage(const std::filesystem::path& from, const std::filesystem::path& to, std::filesystem::perms mode)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, error);
    if (!error)
        std::filesystem::permissions(to, mode, error);
    return error ? "cannot place a copy of " + from.string() + " in " + to.parent_path().string() + ": " + error.message()
                 : std::string();
}

/// The tests' font configuration staged in `folder`, its cache in a folder of its own that
/// nobody can write; the shell's assignment that names it to the child. Empty when the
/// tests run without one.
inline std::string StageFontConfiguration(const std::filesystem::path& folder, std::string& problem)
{
    const char* file = std::getenv("FONTCONFIG_FILE");
    if (file == nullptr)
        return {};
    std::string text = ReadBytes(file);
    const std::size_t open = text.find("<cachedir>");
    const std::size_t close = text.find("</cachedir>");
    const std::filesystem::path cache = folder / "fontconfig-cache";
    std::error_code error;
    std::filesystem::create_directory(cache, error);
    if (error || ::chown(cache.c_str(), kNobody, kNobody) != 0 || open == std::string::npos || close < open) {
        problem = std::string("cannot stage the font configuration ") + file + " with a cache nobody can write";
        return {};
    }
    text.replace(open, close - open, "<cachedir>" + cache.string());
    const std::filesystem::path staged = folder / "fonts.conf";
    std::ofstream out(staged, std::ios::binary);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
        problem = "cannot write " + staged.string();
        return {};
    }
    return "FONTCONFIG_FILE='" + staged.string() + "' ";
}

} // namespace unprivileged

/// Runs the current test as nobody from copies of this test program and, when
/// `exportProgram` names one, of inkcast-export, or says why it cannot.
inline UnprivilegedRun RunUnprivileged(const std::string& exportProgram = {})
{
    namespace fs = std::filesystem;
    UnprivilegedRun run;
    if (::geteuid() != 0) {
        run.here = true;
        return run;
    }
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        run.skip = true;
        run.message = "running as root and setpriv is not at hand to run as nobody";
        return run;
    }
    // /tmp, not $TMPDIR: the folder must be one that nobody can reach.
    const TempDir folder("/tmp");
    const fs::perms program = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
        | fs::perms::others_exec;
    std::error_code error;
    fs::permissions(folder.Path(), program, error);
    std::string problem = error ? "cannot open " + folder.Path().string() + " to every user: " + error.message() : std::string();
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (problem.empty() && error)
        problem = "cannot find this test program: " + error.message();
    if (problem.empty())
        problem = unprivileged::Stage(self, folder.Path() / self.filename(), program);
    std::string environment = "TMPDIR=/tmp ";
    if (problem.empty() && !exportProgram.empty()) {
        const fs::path staged = folder.Path() / fs::path(exportProgram).filename();
        problem = unprivileged::Stage(exportProgram, staged, program);
        environment += std::string(kStagedExportVariable) + "='" + staged.string() + "' ";
    }
    if (problem.empty())
        environment += unprivileged::StageFontConfiguration(folder.Path(), problem);
    if (!problem.empty()) {
        run.skip = true;
        run.message = "running as root, and no copy of the test could be placed where nobody reaches it: " + problem;
        return run;
    }

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = environment + "/usr/bin/setpriv --reuid=" + std::to_string(unprivileged::kNobody) + " --regid="
        + std::to_string(unprivileged::kNobody) + " --clear-groups -- '" + (folder.Path() / self.filename()).string()
        + "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' 2>&1";
    std::string output;
    if (FILE* child = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), child)) > 0;)
            output.append(buffer.data(), n);
        const int status = ::pclose(child);
        run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const bool ran = output.find("[ RUN      ]") != std::string::npos;
    if (!ran || output.find("[  SKIPPED ]") != std::string::npos) {
        run.skip = true;
        run.message = "running as root, and the run as nobody did not happen: " + output;
        return run;
    }
    if (!run.passed || output.find("[  PASSED  ] 1 test") == std::string::npos) {
        run.passed = false;
        run.message = "as nobody:\n" + output;
    }
    return run;
}

#define INKCAST_UNPRIVILEGED_ONLY(...)                                                                                   \
    do {                                                                                                               \
        if (const char* system_ = std::getenv("INKCAST_EXPORT_SYSTEM"); system_ != nullptr && std::string(system_) == "windows") \
            GTEST_SKIP() << "runs as an unprivileged user through setpriv, which has no meaning on Windows";           \
        const UnprivilegedRun unprivileged_ = RunUnprivileged(__VA_ARGS__);                                            \
        if (unprivileged_.skip)                                                                                        \
            GTEST_SKIP() << unprivileged_.message;                                                                     \
        if (!unprivileged_.here) {                                                                                     \
            if (!unprivileged_.passed)                                                                                 \
                ADD_FAILURE() << unprivileged_.message;                                                                \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)
