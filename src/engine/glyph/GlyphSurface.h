#pragma once
/// The glyph surface: an off-screen 32-bit surface, white where nothing is drawn, that
/// characters are drawn on and scanned for their ink. The window makes its own from its
/// client area; inkcast-export, the tests and the benchmarks use an OffscreenSurface
/// (Graphics.h) of the same size.

namespace engine {

/// The size of the glyph surface: the main window's client area as laid out.
constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 240;

} // namespace engine
