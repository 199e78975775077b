/*
 * Finds the horizontal extent of ink on the glyph surface after a character is drawn. ScanInk
 * clips the region of twice the cell metrics to the surface and to an optional drawn rectangle. It
 * tracks the least and greatest ink column relative to the origin and builds the crop from them.
 */
#include "InkScan.h"

#include <algorithm>

namespace engine {

std::optional<GlyphCrop> ScanInk(const PixelView& pixels, const InkScanArea& area, COLORREF backColor, const RECT* drawn)
{
    int minColumn = area.surfaceWidth - 1;
    int maxColumn = 0;
    bool inked = false;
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
    for (int y = top; y < bottom; ++y) {
        const COLORREF* row = pixels.pixels + y * pixels.stride;
        for (int x = left; x < right; ++x) {
            // CLR_INVALID counts as background, so only a colour other than exactly the background
            // is ink.
            const COLORREF color = row[x] == CLR_INVALID ? backColor : row[x];
            if (color == backColor)
                continue;
            const int column = x - area.originX;
            inked = true;
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
        }
    }
    if (!inked)
        return std::nullopt;
    // With originX 10 on a surface 100 wide, ink at x 12 and 15 gives columns 2 and 5, hence a
    // crop at left 12, width 4, height rowMetric.
    return GlyphCrop{area.originX + minColumn, area.originY, maxColumn - minColumn + 1, area.rowMetric};
}

} // namespace engine
