#pragma once
/// GDI as the program uses it: device contexts, bitmaps, brushes, pens, fonts and the
/// default palette. A memory device context owns a bitmap of 32-bit pixels held as
/// 0x00BBGGRR; a window device context stands for the screen and carries only its
/// pixel format, since the window layer draws the windows. Fonts are realised from the
/// face that their name resolves to (FontCatalog.h) and rasterised with FreeType by GDI's
/// rules (RealizedFont.h, RenderRules.h). As on Windows, LOGFONTA's face name is in the
/// ANSI code page.
///
/// Handles are plain pointers to the objects behind them: a handle must not be used
/// after DeleteObject or DeleteDC has released it. Threads may draw at the same time,
/// each with device contexts, bitmaps and fonts of its own; the stock objects are shared.

#include "FontQuality.h"
#include "WinTypes.h"

#include <vector>

struct HDC__;
struct HBITMAP__;
struct HBRUSH__;
struct HPEN__;
struct HFONT__;
struct HPALETTE__;

/// A device context.
using HDC = HDC__*;
/// Any object that is selected into a device context.
using HGDIOBJ = void*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HFONT = HFONT__*;
using HPALETTE = HPALETTE__*;

/// Stock objects that GetStockObject hands out.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int BLACK_PEN = 7;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;

/// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

/// Pen styles.
constexpr int PS_SOLID = 0;

/// Font weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

/// Character sets of a font.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;

/// GetGlyphIndicesA: mark characters the font has no glyph for with 0xFFFF.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;

/// The failure answer of the GDI calls that return a count.
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

/// A width and a height.
struct SIZE {
    LONG cx;
    LONG cy;
};

/// A point: x, y.
struct POINT {
    LONG x;
    LONG y;
};

/// Room for a face name in LOGFONTA, its terminating NUL included.
constexpr int LF_FACESIZE = 32;

/// LOGFONTA: the description a font is created from.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

/// TEXTMETRICA: the metrics of the font selected into a device context, in pixels.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

/// GetDC: a device context for the window (the screen when `window` is null). It has
/// the screen's pixel format, so compatible memory device contexts and bitmaps can be
/// made from it; this layer neither draws on it nor reads its pixels.
HDC GetDC(HWND window);

/// ReleaseDC: gives back a device context from GetDC. 1 when released, else 0.
int ReleaseDC(HWND window, HDC dc);

/// CreateCompatibleDC: a memory device context with the pixel format of `dc` (of the
/// screen when null). It starts with GDI's defaults: the 1 × 1 monochrome stock bitmap,
/// the white brush, the black pen, the system font, the default palette, a white
/// background in opaque mode and black text.
HDC CreateCompatibleDC(HDC dc);

/// DeleteDC: deselects every object from a device context and deletes it. Objects that
/// were selected into it stay alive; the caller deletes its own.
BOOL DeleteDC(HDC dc);

/// CreateCompatibleBitmap: a bitmap of width × height in the pixel format of `dc`,
/// cleared to black. A window device context and a memory device context holding a
/// 32-bit bitmap give 32 bits per pixel. Null for a size below 1 × 1, for a memory
/// device context still holding its monochrome stock bitmap (this layer draws no
/// monochrome bitmaps), and when the memory cannot be had.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

/// CreateSurfaceBitmap, this layer's own: a bitmap of width × height at 32 bits a pixel,
/// cleared to black, whose pixels the program reads in place through GetObjectA's bmBits,
/// rows from the top, each as the COLORREF of its colour. This layer's compatible bitmaps are such bitmaps already, so it is
/// CreateCompatibleBitmap; on Windows it is a top-down DIB section.
HBITMAP CreateSurfaceBitmap(HDC dc, int width, int height);

/// CreateSolidBrush: a brush of one colour.
HBRUSH CreateSolidBrush(COLORREF color);

/// CreatePen: a pen; only PS_SOLID is supported (null for any other style).
HPEN CreatePen(int style, int width, COLORREF color);

/// CreateFontIndirectA: a font as `logFont` describes it; it is realised when first
/// drawn with or measured, in the face its name resolves to (ResolveFaceFile); a font
/// whose face name does not convert from the ANSI code page is never realised. Heights follow GDI: negative is the character (em) height,
/// positive the cell height. Null for what this layer does not support: a zero height,
/// a width, escapement or orientation, underline, strike-out, or a quality other than
/// the four above.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);

/// GetStockObject: one of the stock objects above; null for another index.
HGDIOBJ GetStockObject(int index);

/// Object types that GetCurrentObject asks for.
constexpr UINT OBJ_BITMAP = 7;

/// BITMAP: what GetObjectA tells of a bitmap.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    /// The pixels, rows from the top bmWidthBytes apart, each pixel 0x00BBGGRR. Here every
    /// 32-bit bitmap exposes its pixels, as a DIB section does; null for the monochrome
    /// stock bitmap.
    void* bmBits;
};

/// GetCurrentObject: the object of type `type` selected into `dc`; only OBJ_BITMAP is
/// supported (null for any other type).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

/// GetObjectA: fills `buffer` with a BITMAP for a bitmap handle; the bytes written, 0
/// for another object or a buffer smaller than a BITMAP.
int GetObjectA(HGDIOBJ object, int size, void* buffer);

/// DeleteObject: deletes a bitmap, brush, pen or font. Fails (FALSE) for an object that
/// is selected into a device context; deleting a stock object does nothing.
BOOL DeleteObject(HGDIOBJ object);

/// SelectObject: selects a bitmap, brush, pen or font into `dc` and returns the object
/// of that kind that it replaces. Null on failure: a bitmap goes only into a memory
/// device context and into one at a time; a palette goes through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

/// SelectPalette: selects a palette into `dc` and returns the one it replaces. A null
/// palette is refused (null answer) and the device context keeps its own.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);

/// SetBkColor: the colour that opaque text cells are filled with; returns the old one
/// (CLR_INVALID on failure).
COLORREF SetBkColor(HDC dc, COLORREF color);

/// GetBkColor: the background colour of `dc` (CLR_INVALID on failure).
COLORREF GetBkColor(HDC dc);

/// SetBkMode: OPAQUE or TRANSPARENT; returns the old mode, 0 on failure.
int SetBkMode(HDC dc, int mode);

/// GetBkMode: the background mode of `dc`, 0 on failure.
int GetBkMode(HDC dc);

/// SetTextColor: the colour text is drawn in; returns the old one (CLR_INVALID on failure).
COLORREF SetTextColor(HDC dc, COLORREF color);

/// GetTextColor: the text colour of `dc` (CLR_INVALID on failure).
COLORREF GetTextColor(HDC dc);

/// FillRect: fills `rect` (right and bottom excluded) with `brush`, clipped to the
/// bitmap of the memory device context; a hollow brush fills nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

/// Flags and answers of SetBoundsRect and GetBoundsRect.
constexpr UINT DCB_RESET = 0x0001;
constexpr UINT DCB_ACCUMULATE = 0x0002;
constexpr UINT DCB_SET = DCB_RESET | DCB_ACCUMULATE;
constexpr UINT DCB_ENABLE = 0x0004;
constexpr UINT DCB_DISABLE = 0x0008;

/// SetBoundsRect: controls the bounds that `dc` accumulates of what is drawn on it
/// (FillRect and text, clipped to its bitmap): DCB_RESET empties them, DCB_ACCUMULATE
/// adds `rect`, DCB_ENABLE and DCB_DISABLE start and stop the accumulating. Returns the
/// state before: DCB_ENABLE or DCB_DISABLE, with DCB_RESET (empty) or DCB_SET. 0 on failure.
UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags);

/// GetBoundsRect: the bounds accumulated, into `rect`; DCB_SET when they hold something,
/// DCB_RESET when they are empty, 0 on failure. DCB_RESET in `flags` empties them after.
UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags);

/// GetPixel: the colour of the pixel at (x, y) as 0x00BBGGRR, or CLR_INVALID outside
/// the bitmap (and on a window device context).
COLORREF GetPixel(HDC dc, int x, int y);

/// GetTextMetricsA: the metrics of the font selected into `dc`. tmAscent and tmDescent
/// come from the font's Windows metrics (OS/2 usWinAscent and usWinDescent, else hhea),
/// tmHeight is their sum, tmMaxCharWidth the largest ink width the face can have (its
/// bounding box's width, head xMax - xMin), as GDI reports it for TrueType faces;
/// simulated bold adds a pixel to tmAveCharWidth and tmMaxCharWidth. FALSE when the font
/// cannot be realised.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

/// GetGlyphIndicesA: the glyph index of each character of `count` ANSI bytes in the
/// font selected into `dc`, one per character (a double-byte character gives one),
/// written to `indices`, which holds at least `count` entries. A character the font has
/// no glyph for gets 0, or 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS. Returns the count of
/// indices written; GDI_ERROR when the bytes do not convert or the font cannot be realised.
DWORD GetGlyphIndicesA(HDC dc, const char* text, int count, WORD* indices, DWORD flags);

/// GetGlyphIndicesW: GetGlyphIndicesA for `count` UTF-16 code units. A surrogate pair is
/// one character and gives one index, that of the character it makes (GDI itself looks
/// at each code unit alone, and finds no glyph for either half). GDI_ERROR for text that
/// is not valid UTF-16 or a font that cannot be realised.
DWORD GetGlyphIndicesW(HDC dc, const WCHAR* text, int count, WORD* indices, DWORD flags);

/// GetFontData: bytes of the font file of the font selected into `dc`: of its table
/// `table`, the tag's four letters as Windows packs them, the first in the lowest byte
/// ('cmap' is 0x70616D63), or of the whole file for 0. With a null `buffer` or a `size`
/// of 0 it copies nothing and returns how many bytes there are from `offset` on; else it
/// copies as many of them as `buffer` holds, up to `size`, and returns how many it copied.
/// GDI_ERROR when the font cannot be realised, has no such table, or `offset` lies beyond
/// its end.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size);

/// GetTextExtentPoint32A: how far TextOutA moves the pen over `count` ANSI bytes (cx)
/// and the font's cell height (cy). FALSE as TextOutA fails.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);

/// KERNINGPAIR: how far kerning moves the pen between two characters, in pixels.
struct KERNINGPAIR {
    WORD wFirst;
    WORD wSecond;
    /// Added to the first character's advance: negative brings the two closer.
    int iKernAmount;
};

/// GetKerningPairsAmongW, this layer's own narrowing of GetKerningPairsW: the kerning
/// pairs of the font selected into `dc` between two of the `count` UTF-16 code units of
/// `characters`, ordered by first, then second character, the amounts in pixels at the
/// font's size as GDI gives them. The pairs are those of the face's GPOS kerning, else of
/// its kern table; a pair that moves the pen by less than half a pixel is left out, and
/// so are characters beyond U+FFFF and, in a face whose name begins with "@", the
/// characters drawn turned. Asking about the characters wanted spares spelling out every
/// pair that a face's classes of glyphs kern. Empty when the font cannot be realised or
/// the text is not valid UTF-16.
std::vector<KERNINGPAIR> GetKerningPairsAmongW(HDC dc, const WCHAR* characters, int count);

/// GLYPHMETRICS: a glyph's black box (the outline's bounds, whole pixels), its top-left
/// corner from the pen on the baseline (y up), and how far the pen moves.
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
};

/// MAT2: a transformation of the outline, 2 × 2 in FIXED numbers.
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

constexpr UINT GGO_NATIVE = 2;
constexpr UINT GGO_UNHINTED = 0x0100;

/// GetGlyphOutlineW, GGO_NATIVE only (GGO_UNHINTED may be added): the outline of the
/// character `character` in the font selected into `dc`, at its size, with its simulated
/// bold and italic, as TTPOLYGONHEADER records each followed by its TTPOLYCURVEs, points
/// relative to the pen on the baseline, y up; hinted as the face draws unless GGO_UNHINTED.
/// A quadratic face gives lines and TT_PRIM_QSPLINE, a cubic one lines and TT_PRIM_CSPLINE.
/// The outline's length in bytes with a null `buffer` or `size` 0, else the bytes written
/// (the length; GDI_ERROR when `size` is smaller); `metrics` filled in either way.
/// `character` is a UTF-16 code unit, or here a code point beyond U+FFFF too; `matrix`
/// must be the identity. GDI_ERROR for another format or matrix, a glyph that the font
/// draws from a bitmap strike or has no outline for, a vertical face ("@") or a font that cannot be realised.
DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix);

/// GetTextExtentPoint32W: GetTextExtentPoint32A for `count` UTF-16 code units.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);

/// TextOutW: TextOutA for `count` UTF-16 code units. In a face whose name begins with
/// "@" the wide characters are turned: those the ANSI code page holds in two bytes, and
/// those beyond Latin-1 that it cannot hold. FALSE for text that is not valid UTF-16.
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);

/// TextOutA: draws `count` bytes of ANSI text, converted from the ANSI code page, in the
/// text colour with the first character cell's top-left at (x, y); in opaque mode the
/// cells are filled with the background colour first. In a face whose name begins with
/// "@", double-byte characters take their vertical alternates and are turned 90 degrees
/// counter-clockwise, the turned cell's top-left at the pen position; single-byte
/// characters are drawn as in the horizontal face. A character the face has no glyph
/// for is drawn as the face's missing-glyph shape. FALSE when the bytes do not convert
/// or the font cannot be realised or drawn; nothing is drawn then.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
