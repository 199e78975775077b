#pragma once
/// The handful of Windows types and constants the program is written against.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using COLORREF = DWORD;
/// A UTF-16 code unit, as the system's wide-character calls take text.
using WCHAR = char16_t;

/// A window as the stand-in layer knows it: an opaque owner for message boxes.
using HWND = void*;

/// A kernel object as the stand-in layer knows it: an open file.
using HANDLE = void*;
/// The handle of nothing, which CreateFileA returns when it opens nothing.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/// MessageBox styles and answers: the buttons are the style's low four bits, the icon
/// the next four.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

/// A rectangle: left, top, right, bottom.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

/// FIXED: a 16.16 fixed-point number, its fraction in `fract`.
struct FIXED {
    WORD fract;
    short value;
};

/// POINTFX: a point of an outline, in pixels at the font's size, y up from the baseline.
struct POINTFX {
    FIXED x;
    FIXED y;
};

/// TTPOLYGONHEADER: the first record of one closed contour of a GGO_NATIVE outline:
/// `cb` bytes of records (this header and its TTPOLYCURVEs), and the contour's first
/// point, which the last curve comes back to (with an implied line when it ends elsewhere).
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType; ///< TT_POLYGON_TYPE
    POINTFX pfxStart;
};

/// TTPOLYCURVE: a run of `cpfx` points of one kind after the contour's current point:
/// TT_PRIM_LINE, each point the end of a line; TT_PRIM_QSPLINE, quadratic control points
/// whose midpoints lie on the curve, the last an on-curve point; TT_PRIM_CSPLINE, cubic
/// segments of two control points and an end point each. `cpfx` points follow
/// (the first of them is `apfx[0]`).
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};

constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
constexpr WORD TT_PRIM_CSPLINE = 3;

/// 0x00BBGGRR, as GDI composes a colour.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

/// The answer of GetPixel for a point outside the bitmap.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
