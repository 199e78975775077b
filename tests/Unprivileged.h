#pragma once
// Checks that need an unprivileged user: a folder without write permission stops every
// user but root. When the tests run as root, such a test runs again, alone, in a child
// test program as the user nobody (through setpriv), and the child's result is the
// test's; where no child can run, the test is reported as skipped, never as passed.
//
// Use INKCAST_UNPRIVILEGED_ONLY(); at the top of the test body.

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

/// What became of a test that needs an unprivileged user.
struct UnprivilegedRun {
    bool here = false;   ///< not root: the body runs in this process
    bool skip = false;   ///< no child could run it
    bool passed = false; ///< the child passed it
    std::string message; ///< why it was skipped, or what the child printed when it failed
};

inline UnprivilegedRun RunUnprivileged()
{
    UnprivilegedRun run;
    if (::geteuid() != 0) {
        run.here = true;
        return run;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        run.skip = true;
        run.message = "running as root and setpriv is not at hand to run as nobody";
        return run;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups -- '"
        + std::string(self, static_cast<std::size_t>(length)) + "' --gtest_filter='" + test->test_suite_name() + "."
        + test->name() + "' 2>&1";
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

#define INKCAST_UNPRIVILEGED_ONLY()                                                                                      \
    do {                                                                                                               \
        const UnprivilegedRun unprivileged_ = RunUnprivileged();                                                      \
        if (unprivileged_.skip)                                                                                        \
            GTEST_SKIP() << unprivileged_.message;                                                                     \
        if (!unprivileged_.here) {                                                                                     \
            if (!unprivileged_.passed)                                                                                 \
                ADD_FAILURE() << unprivileged_.message;                                                                \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)
