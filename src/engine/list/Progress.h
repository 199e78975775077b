#pragma once
/// The position of a progress bar for n units done out of d.

#include <cstdint>

namespace engine {

/// (max - min) × n ÷ d, truncated toward zero. Computed in 64 bits, so files longer
/// than 21,474,836 bytes still show the right position; d below 1 counts as 1.
int ProgressPosition(int min, int max, std::int64_t n, std::int64_t d);

} // namespace engine
