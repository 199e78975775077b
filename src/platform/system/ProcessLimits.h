#pragma once
/// What the system lets this process use: open files, processor cores.

#include <cstdint>
#include <optional>

namespace platform {

/// Raises the process's limit of open files towards `wanted` where the system lets it,
/// never lowering it: the limit then in force, or nothing where the system sets none
/// that can be learnt.
std::optional<std::uint64_t> RaiseOpenFilesLimit(std::uint64_t wanted);

/// How many processor cores this process may run on; at least 1.
int UsableCores();

} // namespace platform
