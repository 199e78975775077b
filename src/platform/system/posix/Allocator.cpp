// The allocator's thresholds on GNU systems.
#include "Allocator.h"

#include <malloc.h>

namespace platform {

void KeepLargeFreedBlocks()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace platform
