#include "Graphics.h"

#include "SysUtils.h"

COLORREF ColorToRGB(TColor color)
{
    if (static_cast<std::uint32_t>(color) & 0x80000000u) {
        switch (static_cast<std::uint32_t>(color) & 0xFF) {
        case 0x08: return RGB(0, 0, 0);       // COLOR_WINDOWTEXT
        case 0x0F: return RGB(240, 240, 240); // COLOR_BTNFACE
        case 0x05: return RGB(255, 255, 255); // COLOR_WINDOW
        default: return RGB(0, 0, 0);
        }
    }
    return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

int TFont::Size() const
{
    return -MulDiv(height_, 72, PixelsPerInch);
}

void TFont::SetSize(int points)
{
    height_ = -MulDiv(points, PixelsPerInch, 72);
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    charset_ = other.charset_;
    color_ = other.color_;
}
