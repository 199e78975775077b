#pragma once
// Runs in child processes for the benchmarks: each timed on the wall clock with its peak
// memory, so that what one run costs is its own.

#include "Figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/// What one run in a child process took.
struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
    bool succeeded = false;
};

/// Runs `work` in a child process; its wall time and peak resident memory. A child that
/// ends with a status other than 0 is reported on stderr.
inline Run InChild(const std::function<void()>& work)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.succeeded)
        std::fprintf(stderr, "a run failed (status %d)\n", status);
    return run;
}

/// Runs the program `args[0]` (looked up in PATH) with its arguments, its output thrown
/// away.
inline Run RunProgram(const std::vector<std::string>& args)
{
    return InChild([&] {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    });
}
