#pragma once
// The kanji of JIS X 0208 (rows 16 to 84) as CP932 Characters, the list the benchmarks
// run on. Needs the ANSI code page set to 932.

#include "CodePage.h"

#include <string>
#include <vector>

/// Every code from 0x889F to 0xEAA4 that converts to a CJK unified ideograph.
inline std::vector<std::string> JisKanji()
{
    std::vector<std::string> kanji;
    for (unsigned code = 0x889F; code <= 0xEAA4; ++code) {
        const unsigned lead = code >> 8;
        const unsigned trail = code & 0xFF;
        if ((lead > 0x9F && lead < 0xE0) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
            continue;
        const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
        const auto utf8 = AnsiToUtf8(character);
        if (!utf8 || utf8->size() != 3)
            continue;
        const auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>((*utf8)[static_cast<std::size_t>(i)])); };
        const unsigned cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        if (cp >= 0x4E00 && cp <= 0x9FFF)
            kanji.push_back(character);
    }
    return kanji;
}
