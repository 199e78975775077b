#pragma once
/// An open file, pipe, device or socket as the system knows it. Its value means something
/// only to this folder's implementation for the system it is built for; everything else
/// only holds it and hands it back.

#include <cstdint>

namespace platform {

/// The system's own reference to an open file, owned by whoever holds it.
enum class SystemFile : std::intptr_t {
    None = -1, ///< no file
};

} // namespace platform
