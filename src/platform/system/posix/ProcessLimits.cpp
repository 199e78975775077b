// What the system lets this process use, on POSIX systems (Linux's affinity for the cores).
#include "ProcessLimits.h"

#include <algorithm>
#include <sched.h>
#include <sys/resource.h>

namespace platform {

std::optional<std::uint64_t> RaiseOpenFilesLimit(std::uint64_t wanted)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return std::nullopt;
    if (files.rlim_cur < wanted && files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = std::min<rlim_t>(wanted, files.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    return files.rlim_cur;
}

int UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

} // namespace platform
