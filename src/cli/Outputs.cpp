#include "Outputs.h"

#include "ContactSheet.h"
#include "CSourceFile.h"
#include "GlyphFiles.h"
#include "TextureAtlas.h"

#include <algorithm>

namespace cli {

std::unique_ptr<engine::OutputList> MakeOutputs(const Config& config, HDC dc)
{
    std::vector<Format> formats = config.formats;
    std::stable_partition(formats.begin(), formats.end(), [](Format f) { return f == Format::Bmp; });
    auto outputs = std::make_unique<engine::OutputList>();
    for (const Format format : formats) {
        const engine::PixelDepth depth{BitsFor(config, format), config.threshold};
        switch (format) {
        case Format::Bmp:
            outputs->Add(std::make_unique<engine::BitmapFiles>(config.output, config.list, config.dryRun, depth, config.names));
            break;
        case Format::Png:
            outputs->Add(std::make_unique<engine::PngFiles>(config.output, config.list, config.dryRun, depth, config.names));
            break;
        case Format::C:
            outputs->Add(std::make_unique<engine::CSourceFile>(config.output, config.list,
                                                               engine::CSourceOptions{config.cName, depth, config.cLayout}, config.dryRun));
            break;
        }
    }
    if (!config.atlas.empty()) {
        const engine::AtlasOptions atlas{config.atlas,
                                         config.pageSize.width,
                                         config.pageSize.height,
                                         config.padding,
                                         config.spacing,
                                         engine::PixelDepth{BitsFor(config, Format::Png), config.threshold},
                                         config.atlasFormat,
                                         config.face,
                                         config.kerning ? dc : nullptr};
        outputs->Add(std::make_unique<engine::TextureAtlas>(config.output, config.list, atlas, config.dryRun));
    }
    if (!config.sheet.empty())
        outputs->Add(std::make_unique<engine::ContactSheet>(config.sheet, config.dryRun));
    return outputs;
}

} // namespace cli
