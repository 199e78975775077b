#pragma once
/// Folders whose names fold case: there two names (Ａ.bmp and ａ.bmp, Α.bmp and α.bmp,
/// Д.bmp and д.bmp) can show one file, by whatever rules the file system folds with. An
/// export into such a folder keeps a record of the files it placed, so that before a file
/// takes a name it can ask whether the name already shows one of them, and take another.

#include "FileFacts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace engine {

/// ContentFingerprint: a 64-bit digest of `bytes` (FNV-1a).
std::uint64_t ContentFingerprint(std::span<const std::uint8_t> bytes);

/// The files one export placed in a folder, and the one question asked of a name before a
/// file takes it.
class PlacedFiles {
public:
    virtual ~PlacedFiles() = default;
    /// Records the file just placed at `path`, whose bytes have `fingerprint`
    /// (ContentFingerprint).
    virtual void Placed(const std::string& path, std::uint64_t fingerprint) = 0;
    /// Whether `path` shows a file that this export placed under another path.
    virtual bool ShowsAnother(const std::string& path) const = 0;
};

/// The files placed in a folder that folds case, known by their identity; or by their
/// content, on a file system that gives one file another number under each name that
/// shows it (FUSE file systems that number files by name): there a file at a name not
/// placed, modified at `since` or later, that holds the bytes of one placed is taken for
/// it.
class FoldingFolderFiles : public PlacedFiles {
public:
    enum class KnownBy { Identity, Content };
    explicit FoldingFolderFiles(KnownBy knownBy, std::int64_t since = 0) : knownBy_(knownBy), since_(since) {}

    void Placed(const std::string& path, std::uint64_t fingerprint) override;
    bool ShowsAnother(const std::string& path) const override;

private:
    KnownBy knownBy_;
    std::int64_t since_;
    std::map<platform::FileIdentity, std::string> byIdentity_;
    std::set<std::uint64_t> contents_;
    std::set<std::string> names_;
};

/// WatchForFolding: the record of an export's files in `folder` (empty for the current
/// folder, else ending in "/") when its names fold case; nothing when they keep cases
/// apart, or when the folder takes no file. A probe file, made there and removed, tells:
/// whether its name in capitals shows it, and under the same identity; its modification
/// time is when the export's own files begin.
std::unique_ptr<PlacedFiles> WatchForFolding(const std::string& folder);

} // namespace engine
