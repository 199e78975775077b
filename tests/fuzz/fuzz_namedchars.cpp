// The --chars parser: a value it takes gives Unicode characters only (no surrogate,
// nothing beyond U+10FFFF), no more than a value may name; a value it refuses says why.

#include "NamedChars.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string items(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<std::vector<char32_t>> points = cli::CharsOfItems(items, error);
    if (!points) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!error.empty())
        std::abort();
    for (const char32_t cp : *points) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            std::abort();
    }
    // The most one value may name.
    if (points->size() > 0x30000)
        std::abort();
    return 0;
}
