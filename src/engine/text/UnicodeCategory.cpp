#include "UnicodeCategory.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace engine {

namespace {

using enum GeneralCategory;

/// A run of code points of one category, packed: its first code point above 8 bits, its
/// category below.
constexpr std::uint32_t R(char32_t first, GeneralCategory category)
{
    return static_cast<std::uint32_t>(first) << 8 | static_cast<std::uint32_t>(category);
}

/// Every run, in code point order; the first starts at U+0000, the last reaches U+10FFFF.
constexpr std::uint32_t kRuns[] = {
#include "UnicodeCategoryTable.inc"
};

static_assert(std::is_sorted(std::begin(kRuns), std::end(kRuns)) && (kRuns[0] >> 8) == 0);

constexpr std::string_view kNames[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                       "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc",
                                       "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
static_assert(std::size(kNames) == static_cast<std::size_t>(Cn) + 1);

} // namespace

GeneralCategory CategoryOf(char32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return Cn;
    // The last run that starts at or below the code point.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), R(codePoint, Cn));
    return static_cast<GeneralCategory>(*std::prev(after) & 0xFF);
}

std::string_view CategoryName(GeneralCategory category)
{
    return kNames[static_cast<std::size_t>(category)];
}

} // namespace engine
