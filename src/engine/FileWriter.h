#pragma once
/// Writing a file whole or not at all: the bytes go to a new temporary file in the same
/// folder, which is renamed over the final name only when every write and the close
/// have succeeded. A failed write leaves no partial file and the old file, if any,
/// as it was.

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace engine {

/// WriteWholeFile: makes `bytes` the content of the file at `path`, replacing a file of
/// that name. Returns the system's error (empty on success); the temporary file is
/// removed on every failure.
std::error_code WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace engine
