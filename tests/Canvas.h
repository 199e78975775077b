#pragma once
// A synthetic glyph surface for the tests of what the engine makes of its pixels.

#include "GlyphPixels.h"
#include "WinTypes.h"

#include <vector>

inline constexpr COLORREF kWhite = RGB(255, 255, 255);

/// A synthetic surface: white, with the pixels a test paints.
struct Canvas {
    int width;
    int height;
    std::vector<COLORREF> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kWhite) {}

    void Set(int x, int y, COLORREF c) { pixels[static_cast<std::size_t>(y * width + x)] = c; }

    engine::PixelView View() const { return engine::PixelView{pixels.data(), width, height, width}; }
};
