// The --chars parser: a value it takes becomes valid UTF-8, one code point a line (so no
// surrogate, nothing beyond U+10FFFF, no line break as a character), no more lines than
// a value may name; a value it refuses says why.

#include "NamedChars.h"
#include "CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string items(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<std::string> chars = cli::CharsOfItems(items, error);
    if (!chars) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!error.empty())
        std::abort();
    const std::string_view text = *chars;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            std::abort(); // every line ends in a line break
        const std::string_view line = text.substr(at, end - at);
        if (line.empty() || Utf8Sequence(line) != static_cast<int>(line.size()))
            std::abort(); // exactly one whole, valid UTF-8 sequence
        at = end + 1;
    }
    // The most one value may name.
    if (lines > 0x30000)
        std::abort();
    return 0;
}
