/*
 * Two GDI calls Windows lacks: kerning pairs filtered to a set of characters, built on
 * GetKerningPairsW, and a 32-bit top-down DIB section with red in each pixel's low byte.
 */
#include "Gdi.h"

#include <algorithm>
#include <new>

std::vector<KERNINGPAIR> GetKerningPairsAmongW(HDC dc, const WCHAR* characters, int count)
{
    if (characters == nullptr || count < 1)
        return {};
    // A sorted copy lets binary_search test membership; repeated characters in the input do no
    // harm.
    std::vector<WCHAR> wanted(characters, characters + count);
    std::sort(wanted.begin(), wanted.end());
    const auto among = [&wanted](WCHAR c) { return (c < 0xD800 || c > 0xDFFF) && std::binary_search(wanted.begin(), wanted.end(), c); };
    std::vector<KERNINGPAIR> all;
    try {
        // Asking with a null buffer returns only the number of pairs the font has.
        const DWORD total = GetKerningPairsW(dc, 0, nullptr);
        if (total == 0)
            return {};
        all.resize(total);
        // Shrinks to the count actually copied, so a failing second call leaves the list empty.
        all.resize(GetKerningPairsW(dc, total, all.data()));
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::vector<KERNINGPAIR> pairs;
    for (const KERNINGPAIR& pair : all) {
        if (pair.iKernAmount != 0 && among(pair.wFirst) && among(pair.wSecond))
            pairs.push_back(pair);
    }
    std::sort(pairs.begin(), pairs.end(), [](const KERNINGPAIR& a, const KERNINGPAIR& b) {
        return a.wFirst != b.wFirst ? a.wFirst < b.wFirst : a.wSecond < b.wSecond;
    });
    // The table may list a pair twice; after the sort, unique keeps the first of each (first,
    // second) pair.
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const KERNINGPAIR& a, const KERNINGPAIR& b) { return a.wFirst == b.wFirst && a.wSecond == b.wSecond; }),
                pairs.end());
    return pairs;
}

HBITMAP CreateSurfaceBitmap(HDC dc, int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    // Each pixel's red in its low byte, as a COLORREF holds it (a plain 32-bit DIB holds
    // blue there), so that the program reads the bits as the colours GetPixel gives.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top of the image.
    info.header.biHeight = -height; // rows from the top
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    // BI_BITFIELDS reads the three masks placed right after the header.
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0x000000FF; // red
    info.masks[1] = 0x0000FF00; // green
    info.masks[2] = 0x00FF0000; // blue
    void* bits = nullptr;
    return CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
}
