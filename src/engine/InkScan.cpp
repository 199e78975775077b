#include "InkScan.h"

namespace engine {

std::optional<GlyphCrop> ScanInk(const PixelQuery& pixel, const InkScanArea& area, COLORREF backColor)
{
    int minColumn = area.surfaceWidth - 1;
    int maxColumn = 0;
    bool inked = false;
    for (int y = area.originY; y < area.originY + 2 * area.rowMetric; ++y) {
        for (int x = area.originX; x < area.originX + 2 * area.columnMetric; ++x) {
            COLORREF color = pixel(x, y);
            if (color == CLR_INVALID)
                color = backColor;
            if (color == backColor)
                continue;
            const int column = x - area.originX;
            inked = true;
            if (column < minColumn)
                minColumn = column;
            if (column > maxColumn)
                maxColumn = column;
        }
    }
    if (!inked)
        return std::nullopt;
    return GlyphCrop{area.originX + minColumn, area.originY, maxColumn - minColumn + 1, area.rowMetric};
}

} // namespace engine
