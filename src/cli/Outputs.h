#pragma once
/// The outputs of a run, as its options ask for them.

#include "GlyphOutput.h"
#include "Options.h"
#include "TextureAtlas.h"

#include <memory>

namespace cli {

/// The outputs of a run, and the atlas among them (null without one).
struct RunOutputs {
    std::unique_ptr<engine::OutputList> list;
    const engine::TextureAtlas* atlas = nullptr;
};

/// MakeOutputs: the outputs `config` asks for, the BMP files first (the manifest names
/// the first output's file), then PNG and C in the order given, the atlas and the sheet.
/// The atlas asks `dc`, which holds the font, for its kerning pairs.
RunOutputs MakeOutputs(const Config& config, HDC dc);

} // namespace cli
