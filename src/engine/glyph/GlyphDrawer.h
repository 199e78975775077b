#pragma once
/// The glyph drawer: the one place where a font meets a glyph surface. A drawer holds a
/// surface (its own, or one that the caller keeps, as the window keeps its glyph surface),
/// the font selected into it and the fonts that stand in for it, where glyphs go on the
/// surface and how they are boxed; it exports one Character at a time through
/// ExportGlyph (GlyphExporter.h). The window, inkcast-export and each of its workers, the
/// tests and the benchmarks all draw through a drawer.

#include "GlyphExporter.h"
#include "Graphics.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class GlyphDrawer {
public:
    /// A drawer on a surface of its own, `width` x `height` pixels, white, the cell's
    /// top-left at (0, 0), drawing in a copy of `font`; copies of `fallbacks` stand in for
    /// it in this order (they replace the settings' own fallbacks).
    GlyphDrawer(int width, int height, const TFont& font, const std::vector<TFont>& fallbacks, const ExportSettings& settings);

    /// A drawer on `surface`, which the caller keeps (the window's glyph surface), drawing
    /// in `font`, which the caller keeps, at `placement`. The font is selected into the
    /// surface's device context (fetched through the canvas) for as long as the drawer
    /// lives; the object selected before is put back when it goes.
    GlyphDrawer(TCanvas& surface, TFont& font, const GlyphPlacement& placement, const ExportSettings& settings = {});

    ~GlyphDrawer();
    GlyphDrawer(const GlyphDrawer&) = delete;
    GlyphDrawer& operator=(const GlyphDrawer&) = delete;

    /// Whether the surface and the fonts could be made.
    bool Valid() const { return dc_ != nullptr; }
    /// Whether the font is the vertical form of its face (its name begins with "@").
    bool Vertical() const { return vertical_; }
    /// The surface's device context, holding the font: what outputs that ask the font
    /// for more than a glyph (the atlas's kerning pairs) ask.
    HDC Dc() const { return dc_; }
    /// The surface's width and height.
    int Width() const { return placement_.area.right; }
    int Height() const { return placement_.area.bottom; }
    const ExportSettings& Settings() const { return settings_; }
    /// Sets the width of CropMode::Cell's box.
    void SetCellWidth(int width) { settings_.cellWidth = width; }

    /// Clears the surface, draws `character` (ANSI bytes), boxes it and hands it to
    /// `output`: what became of it.
    GlyphReport Export(std::string_view character, GlyphOutput& output);
    /// How far the pen moves over `character`; nothing when the settings would pass it
    /// over as lacking from the face.
    std::optional<int> Measure(std::string_view character) const;

private:
    void Select(TCanvas& surface, TFont& font);

    std::unique_ptr<OffscreenSurface> ownSurface_;
    std::unique_ptr<TFont> ownFont_;
    std::vector<std::unique_ptr<TFont>> fallbacks_;
    TCanvas* surface_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    bool vertical_ = false;
    GlyphPlacement placement_{};
    ExportSettings settings_;
};

/// SurfaceHolding: the size of a surface that holds the whole region the ink scan of a
/// glyph of `font` reaches (twice the cell's height and its widest glyph's width, the
/// other way round for a vertical face), so that no glyph is cut; nothing when the font
/// gives no metrics.
std::optional<SIZE> SurfaceHolding(const TFont& font);

} // namespace engine
