#pragma once
/// A drawn glyph kept apart from the surface it was drawn on, so that a glyph drawn on
/// one surface (a worker's) can be handed to the outputs later and elsewhere (in list
/// order, by the thread that owns them) with every byte the outputs would have made of
/// it there and then.

#include "GlyphOutput.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

/// An output that keeps a copy of the one glyph it took: its box's pixels (a point
/// beyond the surface as the background), its distance field, and everything else the
/// outputs take.
class GlyphSnapshot : public GlyphOutput {
public:
    /// Copies `glyph`; the one result is Gathered.
    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override;

    /// Whether a glyph was taken.
    bool Taken() const { return taken_; }

    /// The glyph as taken, over the copy: its box the whole copy, the pen where it was
    /// from the box. Valid while the snapshot lives and takes no other glyph.
    DrawnGlyph Glyph() const;

private:
    bool taken_ = false;
    std::string character_;
    TEXTMETRICA metrics_{};
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
    COLORREF backColor_ = 0;
    int penX_ = 0;
    int advance_ = 0;
    bool blank_ = false;
    std::optional<GlyphField> field_;
};

} // namespace engine
