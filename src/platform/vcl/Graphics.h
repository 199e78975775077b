#pragma once
/// The class library's graphics objects without Qt: TFont (and, with the GDI stand-in,
/// TCanvas). Font names are UTF-8.

#include "WinTypes.h"

#include <cstdint>
#include <string>

/// TColor: a COLORREF, or a system colour (0x80000000 | index) resolved when realised.
using TColor = std::int32_t;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

/// ColorToRGB: resolves a system colour to its COLORREF in the usual colour scheme.
COLORREF ColorToRGB(TColor color);

/// Character sets of a font, as GDI numbers them.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;

/// TFontStyles: a set of fsBold, fsItalic, fsUnderline, fsStrikeOut.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

/// TFont: face name, height, style, character set and colour of a font.
class TFont {
public:
    /// The resolution that sizes in points are converted at: the layout resolution.
    static constexpr int PixelsPerInch = 96;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    /// Height in pixels, GDI's sign convention: negative is the character height,
    /// positive the cell height.
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }

    /// Size in points: -Height × 72 ÷ PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int points);

    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }

    BYTE Charset() const { return charset_; }
    void SetCharset(BYTE charset) { charset_ = charset; }

    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    /// Assign: takes over every property of `other`.
    void Assign(const TFont& other);

private:
    std::string name_ = "ＭＳ Ｐゴシック";
    int height_ = -12;
    TFontStyles style_ = 0;
    BYTE charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
};
