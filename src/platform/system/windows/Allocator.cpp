// The allocator on Windows.
#include "Allocator.h"

namespace platform {

void KeepLargeFreedBlocks()
{
    // The heap behind the C run-time's malloc keeps freed blocks below a threshold of
    // its own for the next allocation, and offers no way to raise that threshold:
    // nothing is asked of it.
}

} // namespace platform
