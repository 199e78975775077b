#pragma once
/// The faces and the surface of a run: the names that -f and --fallback give resolved to
/// faces (a font file made a face of this run alone), their fonts at the size, style and
/// rendering asked for, and the size of the drawing surface.

#include "Graphics.h"
#include "Options.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

/// The faces a run draws with, resolved.
struct RunFaces {
    /// The face's name, "@" kept.
    std::string face;
    /// The fallbacks' names, in the order given.
    std::vector<std::string> fallbacks;
};

/// ResolveFaces: the faces that `config` names; nothing, with `problem` set (a fallback's
/// problem after "--fallback: "), when one names no face that a font can be made of.
std::optional<RunFaces> ResolveFaces(const Config& config, std::string& problem);

/// FontFor: the font of `face` at the size, style and rendering that `config` asks for.
TFont FontFor(const std::string& face, const Config& config);

/// FaceCodePointsOf: every code point that `face` maps to a glyph (its cmap), in code
/// point order, as a drawer's device context holding its font reads them.
std::vector<char32_t> FaceCodePointsOf(const std::string& face, const Config& config);

/// SurfaceFor: the size of the drawing surface: the one asked for, or (auto) the whole
/// doubled region that the scan of a glyph of `font` reaches. Nothing when the font gives
/// no metrics.
std::optional<PixelSize> SurfaceFor(const Config& config, const TFont& font);

} // namespace cli
