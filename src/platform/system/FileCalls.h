#pragma once
/// The system's calls under FileWriter's portable part (FileWriter.cpp): each system's
/// FileWriter.cpp defines them, beside the parts of FileWriter that are the system's own.
/// Not for use outside this folder.

#include "FileWriter.h"
#include "SystemFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace platform::detail {

/// The folder part of `path`, ending in "/"; empty for a bare name.
std::string FolderOf(const std::string& path);

/// A hidden name beside `path` for attempt `attempt`; it ends in ".tmp", which no glyph
/// file's name does.
std::string TemporaryName(const std::string& path, unsigned attempt);

/// The process's number, for the temporary names (each system's own).
unsigned ProcessNumber();

/// Writes all of `bytes` to `file`; the system's error, empty on success.
std::error_code WriteAll(SystemFile file, std::span<const std::uint8_t> bytes);

/// Closes `file`: the system's error, where one that was never open is none.
std::error_code CloseStream(SystemFile file);

/// Where a path the user named leads: a stream open on what it names, or else the file
/// to write whole.
struct NamedTarget {
    SystemFile stream = SystemFile::None;
    std::string file;
    std::error_code error;
};

NamedTarget ResolveNamed(const std::string& path);

/// Writes `bytes`, the content the file at `path` is to have, to a temporary name
/// beside it and closes it, for its writer's Commit to put in place; `error` is the
/// first failure.
std::unique_ptr<engine::WholeFileWriter> WriteThroughName(const std::string& path, std::span<const std::uint8_t> bytes,
                                                          std::error_code& error);

} // namespace platform::detail
