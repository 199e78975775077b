// What the system lets this process use, on Windows.
#include "ProcessLimits.h"

#include "Win32.h"

#include <algorithm>
#include <bit>

namespace platform {

std::optional<std::uint64_t> RaiseOpenFilesLimit(std::uint64_t)
{
    // Files are the system's handles here, not the C run-time's descriptors, and the
    // system sets no limit of them that a process can learn or raise.
    return std::nullopt;
}

int UsableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        return 1;
    return std::max(1, std::popcount(static_cast<std::uint64_t>(process)));
}

} // namespace platform
