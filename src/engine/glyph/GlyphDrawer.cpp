/*
 * Binds a font to a glyph surface for the life of a GlyphDrawer. One constructor owns a surface
 * and copies of the font and fallbacks; the other borrows the caller's canvas and font. Both go
 * through Select, which keeps the device context and the previously selected object that the
 * destructor puts back.
 */
#include "GlyphDrawer.h"

#include "FontCatalog.h"

#include <algorithm>

namespace engine {

GlyphDrawer::GlyphDrawer(int width, int height, const TFont& font, const std::vector<TFont>& fallbacks,
                         const ExportSettings& settings)
    : ownSurface_(std::make_unique<OffscreenSurface>(width, height)), ownFont_(std::make_unique<TFont>(font)), settings_(settings)
{
    // The settings' handles are replaced by those of the owned copies, so each fallback handle
    // lives as long as the drawer.
    settings_.fallbacks.clear();
    for (const TFont& fallback : fallbacks) {
        fallbacks_.push_back(std::make_unique<TFont>(fallback));
        settings_.fallbacks.push_back(fallbacks_.back()->Handle());
    }
    placement_ = GlyphPlacement{ownSurface_->Area(), 0, 0, clWhite};
    // When the surface or the font cannot be made, nothing is selected, dc_ stays null and Valid
    // reports false.
    if (ownSurface_->Valid() && ownFont_->Handle() != nullptr)
        Select(ownSurface_->Canvas(), *ownFont_);
}

GlyphDrawer::GlyphDrawer(TCanvas& surface, TFont& font, const GlyphPlacement& placement, const ExportSettings& settings)
    : placement_(placement), settings_(settings)
{
    Select(surface, font);
}

void GlyphDrawer::Select(TCanvas& surface, TFont& font)
{
    surface_ = &surface;
    // Fetching the handle through the canvas realises the canvas's own font, pen and
    // brush on it first; the font selected over them draws.
    dc_ = surface.Handle();
    if (dc_ != nullptr)
        previous_ = SelectObject(dc_, font.Handle());
    vertical_ = IsVerticalFaceName(font.Name());
}

GlyphDrawer::~GlyphDrawer()
{
    if (dc_ != nullptr)
        SelectObject(dc_, previous_);
}

GlyphReport GlyphDrawer::Export(std::string_view character, GlyphOutput& output)
{
    return ExportGlyph(*surface_, vertical_, character, placement_, output, settings_);
}

std::optional<int> GlyphDrawer::Measure(std::string_view character) const
{
    return MeasureGlyph(dc_, character, settings_);
}

std::optional<SIZE> SurfaceHolding(const TFont& font)
{
    // The 1 x 1 surface only lets the font be asked for its metrics.
    const GlyphDrawer probe(1, 1, font, {}, {});
    TEXTMETRICA m{};
    if (!probe.Valid() || !GetTextMetricsA(probe.Dc(), &m))
        return std::nullopt;
    const int rows = probe.Vertical() ? m.tmMaxCharWidth : m.tmHeight;
    const int columns = probe.Vertical() ? m.tmHeight : m.tmMaxCharWidth;
    // Doubled as ScanInk scans: tmHeight 16 and tmMaxCharWidth 10 give 20 x 32. The max keeps zero
    // metrics from asking for an empty surface.
    return SIZE{std::max(1, 2 * columns), std::max(1, 2 * rows)};
}

} // namespace engine
