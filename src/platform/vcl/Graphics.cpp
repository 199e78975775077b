/*
 * Gives fonts and canvases their GDI objects, made only when a drawing call needs them. TFont
 * builds its HFONT on the first Handle() and drops it on each change. The change handlers that
 * TCanvas sets first take the font, pen or brush out of the device context. RequiredState later
 * selects whichever part is missing. OffscreenSurface pairs a memory DC and bitmap with such a
 * canvas, cleared to white.
 */
#include "Graphics.h"

#include "FontCatalog.h"
#include "Kernel.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <optional>

COLORREF ColorToRGB(TColor color)
{
    // A set top bit names a system colour by its low byte. A plain colour keeps its low three
    // bytes: 0x01FF8000 becomes 0x00FF8000.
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
    // Heights are negative character heights: at 96 pixels per inch, height -16 gives -(-16*72/96)
    // = 12 points.
    return -MulDiv(height_, 72, PixelsPerInch);
}

// Only the properties are copied. handle_ and onChange_ keep their defaults, so the copy makes its
// own GDI font and tells no owner of its changes.
TFont::TFont(const TFont& other)
    : name_(other.name_), height_(other.height_), style_(other.style_), charset_(other.charset_), quality_(other.quality_),
      color_(other.color_)
{
}

TFont& TFont::operator=(const TFont& other)
{
    // Assign keeps this font's own change handler and calls Changed, so the owner of the assigned
    // font still learns of it.
    if (this != &other)
        Assign(other);
    return *this;
}

TFont::~TFont()
{
    if (handle_ != nullptr)
        DeleteObject(handle_);
}

void TFont::SetName(const std::string& name)
{
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    height_ = height;
    Changed();
}

void TFont::SetSize(int points)
{
    // 12 points at 96 pixels per inch gives height -MulDiv(12, 96, 72) = -16.
    SetHeight(-MulDiv(points, PixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles style)
{
    style_ = style;
    Changed();
}

void TFont::SetCharset(BYTE charset)
{
    charset_ = charset;
    Changed();
}

void TFont::SetQuality(TFontQuality quality)
{
    quality_ = quality;
    Changed();
}

void TFont::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    charset_ = other.charset_;
    quality_ = other.quality_;
    color_ = other.color_;
    Changed();
}

void TFont::Changed()
{
    // The handler runs first, while the old HFONT is still valid: a canvas takes it out of its DC
    // here, so the object deleted below is no longer selected anywhere.
    if (onChange_)
        onChange_();
    if (handle_ != nullptr) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

HFONT TFont::Handle()
{
    // The handle is cached until the next Changed, so repeated calls build one HFONT.
    if (handle_ == nullptr) {
        LOGFONTA lf{};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = charset_;
        switch (quality_) {
        case fqDefault: lf.lfQuality = DEFAULT_QUALITY; break;
        case fqNonAntialiased: lf.lfQuality = NONANTIALIASED_QUALITY; break;
        case fqAntialiased: lf.lfQuality = ANTIALIASED_QUALITY; break;
        case fqDesktop: lf.lfQuality = DESKTOP_QUALITY; break;
        }
        // Never a cut name: a font under a name LOGFONTA cannot hold is not made at all.
        const std::optional<std::string> face = LogFontFaceName(name_);
        if (!face)
            return nullptr;
        // lf was value-initialised, so the bytes after the copied name stay zero and end it.
        std::memcpy(lf.lfFaceName, face->data(), face->size());
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

TCanvas::TCanvas()
{
    // A change to one of the canvas's objects takes it out of the device context, so
    // that the next use realises the new one and the old GDI object can be deleted.
    font_.SetOnChange([this] {
        if (state_ & FontValid) {
            SelectObject(handle_, GetStockObject(SYSTEM_FONT));
            state_ &= ~FontValid;
        }
    });
    brush_.SetOnChange([this] {
        if (state_ & BrushValid) {
            SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
            state_ &= ~BrushValid;
        }
    });
    pen_.SetOnChange([this] {
        if (state_ & PenValid) {
            SelectObject(handle_, GetStockObject(BLACK_PEN));
            state_ &= ~PenValid;
        }
    });
}

TCanvas::~TCanvas()
{
    SetHandle(nullptr);
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == handle_)
        return;
    if (handle_ != nullptr)
        DeselectHandles();
    handle_ = dc;
    // A new DC holds none of this canvas's objects, so only HandleValid is kept and each part is
    // selected again when it is needed.
    state_ = dc != nullptr ? static_cast<unsigned>(HandleValid) : 0u;
}

void TCanvas::DeselectHandles()
{
    // Stock objects take the canvas's own pen, brush and font out of the DC, so they can be
    // deleted or changed without being selected anywhere.
    SelectObject(handle_, GetStockObject(BLACK_PEN));
    SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
    SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    state_ &= ~(FontValid | PenValid | BrushValid);
}

void TCanvas::RequiredState(unsigned required)
{
    // Only missing parts are selected. With HandleValid and FontValid already set, a FillRect
    // needs only the brush, its background colour and opaque mode.
    const unsigned needed = required & ~state_;
    if (needed == 0)
        return;
    // Without a DC nothing is selected: drawing throws here before any call gets a null handle.
    if (needed & HandleValid)
        throw Exception("Canvas does not allow drawing");
    if (needed & FontValid) {
        SelectObject(handle_, font_.Handle());
        SetTextColor(handle_, ColorToRGB(font_.Color()));
    }
    if (needed & PenValid)
        SelectObject(handle_, pen_.Handle());
    if (needed & BrushValid) {
        SelectObject(handle_, brush_.Handle());
        SetBkColor(handle_, ColorToRGB(brush_.Color()));
        SetBkMode(handle_, OPAQUE);
    }
    state_ |= needed;
}

HDC TCanvas::Handle()
{
    RequiredState(HandleValid | FontValid | PenValid | BrushValid);
    return handle_;
}

void TCanvas::FillRect(const RECT& rect)
{
    RequiredState(HandleValid | BrushValid);
    ::FillRect(handle_, &rect, brush_.Handle());
}

COLORREF TCanvas::Pixels(int x, int y)
{
    RequiredState(HandleValid);
    return GetPixel(handle_, x, y);
}

std::optional<SurfaceHandles> CreateSurface(HDC compatible, int width, int height)
{
    HDC dc = CreateCompatibleDC(compatible);
    HBITMAP bitmap = CreateSurfaceBitmap(compatible, width, height);
    // SelectObject returns the previous object, so null means the bitmap was not selected;
    // whatever was made is freed on any failure.
    if (dc == nullptr || bitmap == nullptr || SelectObject(dc, bitmap) == nullptr) {
        if (dc != nullptr)
            DeleteDC(dc);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return std::nullopt;
    }
    return SurfaceHandles{dc, bitmap};
}

OffscreenSurface::OffscreenSurface(int width, int height) : area_{0, 0, width, height}
{
    HDC screen = GetDC(nullptr);
    handles_ = CreateSurface(screen, width, height);
    ReleaseDC(nullptr, screen);
    // Without a surface the canvas keeps no DC, so later drawing on it throws from RequiredState.
    if (!handles_)
        return;
    canvas_.SetHandle(handles_->dc);
    canvas_.Brush().SetColor(clWhite);
    canvas_.FillRect(area_);
}

OffscreenSurface::~OffscreenSurface()
{
    canvas_.SetHandle(nullptr);
    if (handles_) {
        // The DC goes before the bitmap, which is still selected into it until then.
        DeleteDC(handles_->dc);
        DeleteObject(handles_->bitmap);
    }
}
