/*
 * Builds the outputs a run writes from its Config: one per-glyph writer for each asked format,
 * with BMP moved to the front, then an atlas and a contact sheet when they are named. The returned
 * list owns every output. The atlas pointer beside it borrows from that list and is null when no
 * atlas is asked for.
 */
#include "Outputs.h"

#include "ContactSheet.h"
#include "CSourceFile.h"
#include "GlyphFiles.h"

#include <algorithm>

namespace cli {

RunOutputs MakeOutputs(const Config& config, HDC dc)
{
    std::vector<Format> formats = config.formats;
    // Moves BMP ahead and keeps the rest in their given order, so {Png, C, Bmp} becomes {Bmp, Png,
    // C}, because the manifest names the first output's file.
    std::stable_partition(formats.begin(), formats.end(), [](Format f) { return f == Format::Bmp; });
    RunOutputs outputs{std::make_unique<engine::OutputList>()};
    for (const Format format : formats) {
        const engine::PixelDepth depth{BitsFor(config, format), config.threshold};
        // A dry run writes nothing, so it cannot learn whether the folder folds case.
        const auto keptApart = [&config](std::unique_ptr<engine::GlyphFiles> files) {
            if (!config.dryRun)
                files->KeepApart(engine::WatchForFolding(engine::OutputFolder(config.output, config.list)));
            return files;
        };
        switch (format) {
        case Format::Bmp:
            outputs.list->Add(keptApart(std::make_unique<engine::BitmapFiles>(config.output, config.list, config.dryRun, depth, config.names)));
            break;
        case Format::Png:
            outputs.list->Add(keptApart(std::make_unique<engine::PngFiles>(config.output, config.list, config.dryRun, depth, config.names)));
            break;
        case Format::C:
            // The C header is one file for every glyph, so it is not given the per-file
            // case-folding watch.
            outputs.list->Add(std::make_unique<engine::CSourceFile>(
                config.output, config.list, engine::CSourceOptions{config.cName, depth, config.cLayout}, config.dryRun));
            break;
        }
    }
    if (!config.atlas.empty()) {
        engine::AtlasOptions options;
        options.name = config.atlas;
        options.pageWidth = config.pageSize.width;
        options.pageHeight = config.pageSize.height;
        options.autoPageSize = config.autoPageSize;
        options.padding = config.padding;
        options.spacing = config.spacing;
        // The atlas's pages are PNG files, so they take the bits PNG would get.
        options.depth = engine::PixelDepth{BitsFor(config, Format::Png), config.threshold};
        options.ink = config.pageInk;
        options.form = config.atlasFormat;
        options.face = config.face;
        options.distanceField = config.distanceField;
        // A null dc leaves the atlas without kerning pairs.
        options.kerningFont = config.kerning ? dc : nullptr;
        auto atlas = std::make_unique<engine::TextureAtlas>(config.output, config.list, options, config.dryRun);
        // The pointer is taken before the move, and it stays valid for as long as `outputs.list`
        // holds the atlas.
        outputs.atlas = atlas.get();
        outputs.list->Add(std::move(atlas));
    }
    if (!config.sheet.empty())
        outputs.list->Add(std::make_unique<engine::ContactSheet>(config.sheet, config.dryRun));
    return outputs;
}

} // namespace cli
