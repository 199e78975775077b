/*
 * Converts between UTF-8, UTF-16 and code points with plain bit arithmetic, checks UTF-8 sequences
 * strictly and names code points. It also builds the ANSI comparison key from the code page's
 * conversion, and AnsiSameText rests on that key.
 */
#include "UnicodeForms.h"

#include "CodePage.h"

#include <cstdio>

std::vector<char32_t> CodePoints(std::string_view utf8)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, else four; e.g. 0xE3 gives 3.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four; e.g. 0xE3 & 0x0F = 3.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

int Utf8Sequence(std::string_view bytes)
{
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;  // the second byte's range, narrowed where a lead byte
    unsigned char high = 0xBF; // would otherwise allow overlong forms or surrogates
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        // E0 needs a second byte from A0 so the value reaches U+0800; ED stops at 9F so the value
        // stays below the surrogates at U+D800.
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        // F0 needs 90 or more to reach U+10000; F4 stops at 8F to stay at or below U+10FFFF.
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Running out after bytes that were valid so far gives -1 rather than 0; e.g. E3 81 alone
        // gives -1.
        if (static_cast<std::size_t>(i) >= bytes.size())
            return -1;
        const auto c = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

std::string Utf8Of(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::u16string Utf16Of(char32_t cp)
{
    if (cp < 0x10000)
        return std::u16string(1, static_cast<char16_t>(cp));
    // Beyond U+FFFF the value less 0x10000 splits into 10 high and 10 low bits; e.g. U+1F600 gives
    // D83D DE00.
    return {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
}

std::string CodePointName(char32_t cp)
{
    char text[16];
    // %04X pads to four digits and grows past them; e.g. 0x41 gives U+0041, 0x1F600 gives U+1F600.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

std::string AnsiCompareKey(std::string_view ansi)
{
    // The 'U' and 'B' prefixes keep a converted key from ever equaling a raw-byte key.
    if (auto unicode = AnsiToUtf8(ansi))
        return 'U' + *unicode;
    return 'B' + std::string(ansi);
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    // Equal bytes match at once, without converting either string.
    return a == b || AnsiCompareKey(a) == AnsiCompareKey(b);
}
