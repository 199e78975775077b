#pragma once
/// The class library's graphics objects without Qt: TFont, TBrush, TPen and TCanvas
/// over the GDI stand-in. Font names are UTF-8.

#include "Gdi.h"
#include "WinTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// TColor: a COLORREF, or a system colour (0x80000000 | index) resolved when realised.
using TColor = std::int32_t;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

/// ColorToRGB: resolves a system colour to its COLORREF in the usual colour scheme.
COLORREF ColorToRGB(TColor color);

/// TFontStyles: a set of fsBold, fsItalic, fsUnderline, fsStrikeOut.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

/// TFontQuality: how a font's glyphs are smoothed, as LOGFONTA's lfQuality carries it.
enum class TFontQuality {
    /// The face's gasp table decides, size by size (DEFAULT_QUALITY).
    fqDefault,
    /// Bi-level at every size (NONANTIALIASED_QUALITY).
    fqNonAntialiased,
    /// Grey at every size (ANTIALIASED_QUALITY).
    fqAntialiased,
    /// This layer's own: as the desktop's fontconfig settings draw (DESKTOP_QUALITY).
    fqDesktop,
};
using enum TFontQuality;

/// TFont: face name, height, style, character set, quality and colour of a font, and
/// the GDI font made from them.
class TFont {
public:
    /// The resolution that sizes in points are converted at: the layout resolution.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;
    /// Copies the properties; the copy makes its own GDI font when asked for one.
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);
    /// Deletes the GDI font.
    ~TFont();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);

    /// Height in pixels, GDI's sign convention: negative is the character height,
    /// positive the cell height.
    int Height() const { return height_; }
    void SetHeight(int height);

    /// Size in points: -Height × 72 ÷ PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int points);

    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);

    BYTE Charset() const { return charset_; }
    void SetCharset(BYTE charset);

    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality quality);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    /// Assign: takes over every property of `other`.
    void Assign(const TFont& other);

    /// Handle: the GDI font of Name, Height, Style, Charset and Quality, made on first use
    /// and made anew after any of them changes; LOGFONTA holds the face's name in the ANSI
    /// code page (LogFontFaceName). Null when GDI refuses the font (underline and
    /// strike-out are not supported) or the name cannot be held in LOGFONTA.
    HFONT Handle();

    /// Called after any property changes, before the old GDI font is deleted; the canvas
    /// that owns the font deselects it here.
    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    /// Tells the owner and drops the GDI font, which no longer matches.
    void Changed();

    std::string name_ = "ＭＳ Ｐゴシック";
    int height_ = -12;
    TFontStyles style_ = 0;
    BYTE charset_ = DEFAULT_CHARSET;
    TFontQuality quality_ = fqDefault;
    TColor color_ = clWindowText;
    HFONT handle_ = nullptr;
    std::function<void()> onChange_;
};

/// A GDI object of one colour that a canvas selects, made on first use and made anew
/// after its colour changes: the base of TBrush and TPen.
template <class H>
class TColorObject {
public:
    TColorObject(const TColorObject&) = delete;
    TColorObject& operator=(const TColorObject&) = delete;
    /// Deletes the GDI object.
    ~TColorObject()
    {
        if (handle_ != nullptr)
            DeleteObject(handle_);
    }

    TColor Color() const { return color_; }
    void SetColor(TColor color)
    {
        color_ = color;
        if (onChange_)
            onChange_();
        if (handle_ != nullptr) {
            DeleteObject(handle_);
            handle_ = nullptr;
        }
    }

    /// Handle: the GDI object of Color, made on first use and anew after a change.
    H Handle()
    {
        if (handle_ == nullptr)
            handle_ = make_(ColorToRGB(color_));
        return handle_;
    }

    /// Called after Color changes, before the old GDI object is deleted.
    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

protected:
    TColorObject(TColor color, H (*make)(COLORREF)) : color_(color), make_(make) {}

private:
    TColor color_;
    H (*make_)(COLORREF);
    H handle_ = nullptr;
    std::function<void()> onChange_;
};

/// TBrush: a solid brush of one colour, as a canvas fills with; white at first.
class TBrush : public TColorObject<HBRUSH> {
public:
    TBrush() : TColorObject(clWhite, [](COLORREF c) { return CreateSolidBrush(c); }) {}
};

/// TPen: a solid pen one pixel wide, as a canvas draws lines with; black at first.
class TPen : public TColorObject<HPEN> {
public:
    TPen() : TColorObject(clBlack, [](COLORREF c) { return CreatePen(PS_SOLID, 1, c); }) {}
};

/// TCanvas: a drawing surface over a device context that it does not own. The canvas
/// selects its own font, pen and brush into the device context when they are first
/// needed (all three on the first fetch of Handle) and selects the stock objects back
/// when it lets go of the device context.
class TCanvas {
public:
    TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    /// Lets go of the device context (SetHandle(nullptr)); does not delete it.
    ~TCanvas();

    /// Handle: the device context, with the canvas's font (its colour as the text
    /// colour), pen and brush (its colour as the background colour, opaque mode)
    /// selected into it. Throws Exception when the canvas has no device context.
    HDC Handle();

    /// SetHandle: attaches the canvas to `dc`, first selecting the stock pen, brush and
    /// font back into the device context it held before.
    void SetHandle(HDC dc);

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }

    /// FillRect: fills `rect` (right and bottom excluded) with the brush.
    void FillRect(const RECT& rect);

    /// Pixels[x][y]: the colour at (x, y), CLR_INVALID outside the bitmap.
    COLORREF Pixels(int x, int y);

private:
    enum State : unsigned { HandleValid = 1, FontValid = 2, PenValid = 4, BrushValid = 8 };
    /// Realises what `required` names that is not realised yet.
    void RequiredState(unsigned required);
    void DeselectHandles();

    HDC handle_ = nullptr;
    unsigned state_ = 0;
    TFont font_;
    TBrush brush_;
    TPen pen_;
};

/// The device context and bitmap of an off-screen surface.
struct SurfaceHandles {
    HDC dc;
    HBITMAP bitmap;
};

/// CreateSurface: a memory device context compatible with `compatible` holding a 32-bit
/// bitmap of `width` × `height` whose pixels can be read in place (CreateSurfaceBitmap),
/// made on `compatible` too, selected into it. Nothing when
/// either cannot be made; nothing is left behind then.
std::optional<SurfaceHandles> CreateSurface(HDC compatible, int width, int height);

/// An off-screen drawing surface of its own, made as the main window makes its glyph
/// surface (on the screen's device context), with a canvas over it.
class OffscreenSurface {
public:
    /// A surface of `width` × `height`, cleared to white.
    OffscreenSurface(int width, int height);
    /// Lets go of the canvas, then deletes the device context and the bitmap.
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    /// Whether the device context and bitmap could be made.
    bool Valid() const { return handles_.has_value(); }
    /// The canvas over the surface's device context.
    TCanvas& Canvas() { return canvas_; }
    /// The surface's area: (0, 0, width, height).
    RECT Area() const { return area_; }
    /// The surface's bitmap; null when it could not be made.
    HBITMAP Bitmap() const { return handles_ ? handles_->bitmap : nullptr; }

private:
    std::optional<SurfaceHandles> handles_;
    RECT area_;
    TCanvas canvas_;
};
