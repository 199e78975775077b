#include "FoldingFolder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>
#include <sys/stat.h>

namespace engine {

std::optional<FileFacts> FactsOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileFacts{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::uint64_t ContentFingerprint(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3u;
    return hash;
}

void FoldingFolderFiles::Placed(const std::string& path, std::uint64_t fingerprint)
{
    if (knownBy_ == KnownBy::Content) {
        contents_.insert(fingerprint);
        names_.insert(path);
    } else if (const std::optional<FileFacts> facts = FactsOf(path)) {
        byIdentity_[facts->identity] = path;
    }
}

bool FoldingFolderFiles::ShowsAnother(const std::string& path) const
{
    if (knownBy_ == KnownBy::Identity) {
        const std::optional<FileFacts> facts = FactsOf(path);
        const auto found = facts ? byIdentity_.find(facts->identity) : byIdentity_.end();
        return found != byIdentity_.end() && found->second != path;
    }
    // A file older than the export's first is another's, whatever it holds.
    const std::optional<FileFacts> facts = names_.count(path) > 0 ? std::nullopt : FactsOf(path);
    if (!facts || facts->modified < since_)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    std::FILE* probe = std::fopen(small.c_str(), "wx");
    if (probe == nullptr)
        return nullptr;
    std::fclose(probe);
    const std::optional<FileFacts> made = FactsOf(small);
    const std::optional<FileFacts> shown = FactsOf(capitals);
    std::remove(small.c_str());
    if (!made || !shown)
        return nullptr;
    return std::make_unique<FoldingFolderFiles>(made->identity == shown->identity ? FoldingFolderFiles::KnownBy::Identity
                                                                                  : FoldingFolderFiles::KnownBy::Content,
                                                made->modified);
}

} // namespace engine
