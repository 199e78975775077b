#include "InkScan.h"

#include <algorithm>

namespace engine {

std::optional<GlyphCrop> ScanInk(const PixelView& pixels, const InkScanArea& area, COLORREF backColor, const RECT* drawn)
{
    // Points beyond the surface read as background, so only the part of the doubled
    // region that lies on the surface can hold ink.
    int top = std::max(area.originY, 0);
    int bottom = std::min(area.originY + 2 * area.rowMetric, pixels.height);
    int left = std::max(area.originX, 0);
    int right = std::min(area.originX + 2 * area.columnMetric, pixels.width);
    if (drawn != nullptr) {
        top = std::max<int>(top, drawn->top);
        bottom = std::min<int>(bottom, drawn->bottom);
        left = std::max<int>(left, drawn->left);
        right = std::min<int>(right, drawn->right);
    }
    const auto isInk = [backColor](COLORREF color) { return color != backColor && color != CLR_INVALID; };
    // Only the ink columns matter: each row is read from its ends inwards, and only as far
    // as the ink found so far on earlier rows, so the ink's inside is never read.
    int inkLeft = right; // the leftmost ink column so far; `right` while there is none
    int inkRight = left - 1;
    for (int y = top; y < bottom; ++y) {
        const COLORREF* row = pixels.pixels + y * pixels.stride;
        int x = left;
        while (x < inkLeft && !isInk(row[x]))
            ++x;
        if (x < inkLeft)
            inkLeft = x;
        int z = right - 1;
        const int stop = std::max(inkRight, x - 1);
        while (z > stop && !isInk(row[z]))
            --z;
        if (z > stop)
            inkRight = z;
    }
    if (inkLeft > inkRight)
        return std::nullopt;
    return GlyphCrop{inkLeft, area.originY, inkRight - inkLeft + 1, area.rowMetric};
}

} // namespace engine
