/*
 * Lists the Unicode code points a font maps to a glyph by reading its cmap table. FaceCodePoints
 * fetches the table with GetFontData and uses the encoding records to pick the best-ranked
 * subtable in a format read here. ReadSubtable marks that subtable's mapped code points, one flag
 * per code point. FaceCodePoints then returns the marked points in ascending order, without
 * surrogates. Every read goes through TableBytes, so a truncated table yields nothing instead of
 * reading past its end.
 */
#include "FaceCharacters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

namespace {

/// The cmap table's bytes, read big-endian, every read checked against its end.
class TableBytes {
public:
    explicit TableBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::optional<std::uint32_t> U16(std::size_t at) const { return Read(at, 2); }
    std::optional<std::uint32_t> U32(std::size_t at) const { return Read(at, 4); }

private:
    std::optional<std::uint32_t> Read(std::size_t at, std::size_t size) const
    {
        // The position is checked against the size first, so the subtraction cannot wrap.
        if (at > bytes_.size() || size > bytes_.size() - at)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | bytes_[at + i];
        return value;
    }

    std::vector<std::uint8_t> bytes_;
};

/// How a subtable's platform and encoding rank: the lower the better; nothing for one
/// that maps no Unicode code points.
std::optional<int> RankOf(std::uint32_t platform, std::uint32_t encoding)
{
    if ((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6)))
        return 0;
    if ((platform == 3 && encoding == 1) || (platform == 0 && encoding <= 3))
        return 1;
    if (platform == 3 && encoding == 0)
        return 2;
    return std::nullopt;
}

bool IsFormatRead(std::uint32_t format) { return format == 4 || format == 6 || format == 12 || format == 13; }

/// The code points up to U+10FFFF that a subtable maps, one flag each.
using Mapped = std::vector<bool>;
// One flag for each code point from 0 to 0x10FFFF.
constexpr std::size_t kCodeSpace = 0x110000;

/// Marks the code points of the subtable at `at` that map to a glyph other than 0; false
/// when it is cut short.
bool ReadSubtable(const TableBytes& table, std::size_t at, Mapped& mapped)
{
    const auto format = table.U16(at);
    if (!format)
        return false;
    if (*format == 4) {
        const auto segCountX2 = table.U16(at + 6);
        if (!segCountX2)
            return false;
        // segCountX2 is twice the segment count: with 8 there are 4 segments, and the four arrays
        // start at at + 14, at + 24 (after a 2-byte pad), at + 32 and at + 40.
        const std::size_t segments = *segCountX2 / 2;
        const std::size_t ends = at + 14;
        const std::size_t starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments;
        const std::size_t rangeOffsets = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            const auto end = table.U16(ends + 2 * s);
            const auto start = table.U16(starts + 2 * s);
            const auto delta = table.U16(deltas + 2 * s);
            const auto rangeOffset = table.U16(rangeOffsets + 2 * s);
            if (!end || !start || !delta || !rangeOffset)
                return false;
            // Code point 0xFFFF is never marked, so a final segment ending there adds nothing.
            for (std::uint32_t c = *start; c <= *end && c != 0xFFFF; ++c) {
                std::uint32_t glyph = 0;
                if (*rangeOffset == 0) {
                    // The delta adds modulo 65536: code point 0x41 with delta 0xFFC3 gives glyph
                    // 4.
                    glyph = (c + *delta) & 0xFFFF;
                } else {
                    // A range offset counts in bytes from its own entry, so the glyph index for c
                    // lies that far past it, one 16-bit slot per code point after start.
                    const auto id = table.U16(rangeOffsets + 2 * s + *rangeOffset + 2 * (c - *start));
                    if (!id)
                        return false;
                    // An index of zero means no glyph, whatever the delta.
                    glyph = *id == 0 ? 0 : (*id + *delta) & 0xFFFF;
                }
                if (glyph != 0)
                    mapped[c] = true;
            }
        }
        return true;
    }
    if (*format == 6) {
        const auto first = table.U16(at + 6);
        const auto count = table.U16(at + 8);
        if (!first || !count)
            return false;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const auto glyph = table.U16(at + 10 + 2 * i);
            if (!glyph)
                return false;
            if (*glyph != 0)
                mapped[*first + i] = true;
        }
        return true;
    }
    // Formats 12 and 13: groups of consecutive code points, to consecutive glyphs (12) or
    // all to one (13).
    const auto groups = table.U32(at + 12);
    if (!groups)
        return false;
    for (std::uint32_t g = 0; g < *groups; ++g) {
        const std::size_t group = at + 16 + 12 * static_cast<std::size_t>(g);
        const auto start = table.U32(group);
        const auto end = table.U32(group + 4);
        const auto glyph = table.U32(group + 8);
        if (!start || !end || !glyph)
            return false;
        // Clamping the end to 0x10FFFF keeps the index inside the flags and keeps c from wrapping;
        // a group starting above it adds nothing.
        for (std::uint32_t c = *start; c <= std::min<std::uint32_t>(*end, 0x10FFFF); ++c) {
            // A format 12 group whose starting glyph is 0 leaves its first code point unmapped and
            // marks the rest.
            if ((*format == 13 ? *glyph : *glyph + (c - *start)) != 0)
                mapped[c] = true;
        }
    }
    return true;
}

} // namespace

std::vector<char32_t> FaceCodePoints(HDC dc)
{
    // 'cmap', packed as Windows packs a table's tag.
    constexpr DWORD kCmap = 'c' | 'm' << 8 | 'a' << 16 | static_cast<DWORD>('p') << 24;
    const DWORD size = GetFontData(dc, kCmap, 0, nullptr, 0);
    // A missing table, or a later short read, returns no code points.
    if (size == GDI_ERROR || size == 0)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (GetFontData(dc, kCmap, 0, bytes.data(), size) != size)
        return {};
    const TableBytes table(std::move(bytes));

    // The best-ranked subtable in a format read here; the first of its rank.
    const auto count = table.U16(2);
    std::optional<std::size_t> chosen;
    // Starting above every rank lets any ranked subtable win, and the strict comparison keeps the
    // first of equal rank.
    int chosenRank = 3;
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        const std::size_t record = 4 + 8 * static_cast<std::size_t>(i);
        const auto platform = table.U16(record);
        const auto encoding = table.U16(record + 2);
        const auto offset = table.U32(record + 4);
        // A record cut short ends the whole listing with nothing.
        if (!platform || !encoding || !offset)
            return {};
        const std::optional<int> rank = RankOf(*platform, *encoding);
        const auto format = table.U16(*offset);
        if (rank && *rank < chosenRank && format && IsFormatRead(*format)) {
            chosen = *offset;
            chosenRank = *rank;
        }
    }
    Mapped mapped(kCodeSpace);
    if (!chosen || !ReadSubtable(table, *chosen, mapped))
        return {};
    std::vector<char32_t> points;
    for (char32_t c = 0; c < kCodeSpace; ++c) {
        // Surrogate code points 0xD800 to 0xDFFF are left out even when the subtable maps them.
        if (mapped[c] && (c < 0xD800 || c > 0xDFFF))
            points.push_back(c);
    }
    return points;
}

} // namespace engine
