/*
 * Maps n of d units onto a progress bar's range in 64-bit arithmetic.
 */
#include "Progress.h"

namespace engine {

int ProgressPosition(int min, int max, std::int64_t n, std::int64_t d)
{
    if (d < 1)
        d = 1;
    return static_cast<int>(static_cast<std::int64_t>(max - min) * n / d);
}

} // namespace engine
