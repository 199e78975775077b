/*
 * Records which files an export placed in a case-folding folder and answers whether a name already
 * shows one of them. WatchForFolding probes the folder with a throwaway file and picks how files
 * are known: by identity when the capitalised probe name reports the same identity, else by
 * content fingerprint, with the probe's modification time as the cutoff. Placed must follow each
 * successful placement so that ShowsAnother, asked before the next name is taken, sees it.
 */
#include "FoldingFolder.h"

#include "FileWriter.h"
#include "InputFile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace engine {

std::uint64_t ContentFingerprint(std::span<const std::uint8_t> bytes)
{
    // FNV-1a as the header names it: each byte is XORed in, then the hash is multiplied by the
    // prime; an empty span gives the starting value.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3u;
    return hash;
}

void FoldingFolderFiles::Placed(const std::string& path, std::uint64_t fingerprint)
{
    // By content the name is kept as well, so ShowsAnother can skip reading a file this export
    // wrote itself; by identity a path whose stamp cannot be had is not recorded.
    if (knownBy_ == KnownBy::Content) {
        contents_.insert(fingerprint);
        names_.insert(path);
    } else if (const std::optional<platform::FileStamp> facts = platform::StampOf(path)) {
        byIdentity_[facts->identity] = path;
    }
}

bool FoldingFolderFiles::ShowsAnother(const std::string& path) const
{
    if (knownBy_ == KnownBy::Identity) {
        const std::optional<platform::FileStamp> facts = platform::StampOf(path);
        const auto found = facts ? byIdentity_.find(facts->identity) : byIdentity_.end();
        return found != byIdentity_.end() && found->second != path;
    }
    // A file older than the export's first is another's, whatever it holds.
    const std::optional<platform::FileStamp> facts = names_.count(path) > 0 ? std::nullopt : platform::StampOf(path);
    // A name this export placed, a name with no stamp, or a file older than the probe is never
    // taken for another.
    if (!facts || facts->modified < since_)
        return false;
    const std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(path);
    if (!in)
        return false;
    std::vector<std::uint8_t> bytes;
    char block[65536];
    for (std::ptrdiff_t got; (got = in->Read(block, sizeof block)) != 0;) {
        if (got < 0)
            return false;
        bytes.insert(bytes.end(), block, block + got);
    }
    return contents_.count(ContentFingerprint(bytes)) > 0;
}

std::unique_ptr<PlacedFiles> WatchForFolding(const std::string& folder)
{
    // A name of small letters that no other file has; it ends in ".tmp", which no glyph
    // file's name does.
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof name, ".inkcast-case-%08x%08x.tmp", random(), random());
    const std::string small = folder + name;
    std::string capitals = name;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    capitals = folder + capitals;
    // An empty probe file; if it cannot be written the folder takes no file and no record is
    // returned.
    if (WriteWholeFile(small, {}))
        return nullptr;
    const std::optional<platform::FileStamp> made = platform::StampOf(small);
    const std::optional<platform::FileStamp> shown = platform::StampOf(capitals);
    platform::RemoveFile(small);
    // The probe is already removed; a capitalised name that shows nothing means cases stay apart.
    if (!made || !shown)
        return nullptr;
    return std::make_unique<FoldingFolderFiles>(made->identity == shown->identity ? FoldingFolderFiles::KnownBy::Identity
                                                                                  : FoldingFolderFiles::KnownBy::Content,
                                                made->modified);
}

} // namespace engine
