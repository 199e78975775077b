#include "TextureAtlas.h"

#include "CodePage.h"
#include "FileWriter.h"
#include "GlyphName.h"
#include "PngFile.h"

#include <algorithm>
#include <new>
#include <stb_rect_pack.h>

namespace engine {

namespace {

std::string PageName(const AtlasOptions& options, int page)
{
    return options.name + "_" + std::to_string(page) + ".png";
}

OutputResult NoMemory(std::string path)
{
    return {GlyphOutcome::OutOfMemory, std::move(path), std::make_error_code(std::errc::not_enough_memory)};
}

} // namespace

SIZE AtlasRectangle(const GlyphCrop& crop, int padding)
{
    return SIZE{crop.width + 2 * padding, crop.height + 2 * padding};
}

std::optional<std::vector<AtlasPlace>> PackAtlas(const std::vector<SIZE>& sizes, int pageWidth, int pageHeight, int spacing)
{
    // Each rectangle is packed with the spacing on its right and bottom, into a page as
    // much larger: so two rectangles lie the spacing apart, and one may reach the edge.
    std::vector<AtlasPlace> places;
    std::vector<stbrp_rect> waiting;
    std::vector<stbrp_node> nodes;
    try {
        places.resize(sizes.size());
        waiting.reserve(sizes.size());
        // As many nodes as the page is wide: widths are packed as they are, not rounded.
        nodes.resize(static_cast<std::size_t>(pageWidth + spacing));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        waiting.push_back(stbrp_rect{static_cast<int>(i), sizes[i].cx + spacing, sizes[i].cy + spacing, 0, 0, 0});
    for (int page = 0; !waiting.empty(); ++page) {
        stbrp_context context;
        stbrp_init_target(&context, pageWidth + spacing, pageHeight + spacing, nodes.data(), static_cast<int>(nodes.size()));
        stbrp_pack_rects(&context, waiting.data(), static_cast<int>(waiting.size()));
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& r : waiting) {
            if (r.was_packed)
                places[static_cast<std::size_t>(r.id)] = AtlasPlace{page, r.x, r.y};
            else
                left.push_back(r);
        }
        if (left.size() == waiting.size())
            return std::nullopt; // larger than a page
        waiting = std::move(left);
    }
    return places;
}

std::string AtlasDescriptorName(const AtlasOptions& options)
{
    return options.name + (options.form == BmFontForm::Json ? ".json" : ".fnt");
}

TextureAtlas::TextureAtlas(std::string folderText, std::string listFileName, AtlasOptions options, bool dryRun)
    : folder_(OutputFolder(folderText, listFileName)), options_(std::move(options)), dryRun_(dryRun)
{
}

std::vector<OutputResult> TextureAtlas::Take(const DrawnGlyph& glyph)
{
    const std::string descriptor = folder_ + AtlasDescriptorName(options_);
    const std::optional<char32_t> codePoint = CodePointOf(glyph.character);
    if (!codePoint)
        return {{GlyphOutcome::NoName, {}, {}}};
    const SIZE size = AtlasRectangle(glyph.crop, options_.padding);
    if (size.cx > options_.pageWidth || size.cy > options_.pageHeight)
        return {{GlyphOutcome::TooLarge, descriptor, {}}};
    // A dry run packs the boxes alone.
    std::optional<KeptPixels> pixels = KeptPixels{};
    if (!dryRun_)
        pixels = KeepPixels(glyph.pixels, glyph.crop, glyph.backColor, options_.depth.bits == 24);
    if (!pixels)
        return {NoMemory(descriptor)};
    if (glyphs_.empty()) {
        lineHeight_ = glyph.crop.height;
        base_ = glyph.metrics.tmAscent;
        size_ = glyph.metrics.tmHeight - glyph.metrics.tmInternalLeading;
        bold_ = glyph.metrics.tmWeight >= FW_BOLD;
        italic_ = glyph.metrics.tmItalic != 0;
        back_ = glyph.backColor;
    }
    try {
        glyphs_.push_back(Glyph{*codePoint, glyph.crop, glyph.crop.left - glyph.penX, glyph.advance, std::move(*pixels)});
    } catch (const std::bad_alloc&) {
        return {NoMemory(descriptor)};
    }
    return {{GlyphOutcome::Gathered, descriptor, {}}};
}

std::optional<std::vector<std::uint8_t>> TextureAtlas::PageFile(const std::vector<AtlasPlace>& places, int page) const
{
    const int width = options_.pageWidth;
    const int height = options_.pageHeight;
    std::vector<COLORREF> pixels;
    try {
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), back_);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        if (places[i].page == page)
            PutPixels(glyphs_[i].pixels, pixels.data(), width, places[i].x + options_.padding, places[i].y + options_.padding);
    }
    return BuildPngFile(PixelView{pixels.data(), width, height, width}, GlyphCrop{0, 0, width, height}, back_, options_.depth);
}

BmFont TextureAtlas::Descriptor(const std::vector<AtlasPlace>& places, int pageCount) const
{
    const int p = options_.padding;
    BmFont font;
    font.info = BmFontInfo{options_.face, size_, bold_, italic_, false, p, options_.spacing};
    font.common = BmFontCommon{lineHeight_, base_, options_.pageWidth, options_.pageHeight};
    for (int page = 0; page < pageCount; ++page)
        font.pages.push_back(PageName(options_, page));
    std::u16string text;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        const Glyph& g = glyphs_[i];
        const SIZE size = AtlasRectangle(g.box, p);
        // The offsets are those of the rectangle, the padding included.
        font.chars.push_back(BmFontChar{g.codePoint, places[i].x, places[i].y, size.cx, size.cy, g.xOffset - p, -p, g.advance,
                                        places[i].page});
        text += Utf16Of(g.codePoint);
        if (options_.depth.bits != 1) {
            font.info.smooth = font.info.smooth
                || std::any_of(g.pixels.samples.begin(), g.pixels.samples.end(), [](std::uint8_t s) { return s != 0 && s != 255; });
        }
    }
    std::sort(font.chars.begin(), font.chars.end(), [](const BmFontChar& a, const BmFontChar& b) { return a.id < b.id; });
    if (options_.kerningFont != nullptr) {
        font.kernings.emplace();
        for (const KERNINGPAIR& pair :
             GetKerningPairsAmongW(options_.kerningFont, reinterpret_cast<const WCHAR*>(text.data()), static_cast<int>(text.size())))
            font.kernings->push_back(BmFontKerning{pair.wFirst, pair.wSecond, pair.iKernAmount});
    }
    return font;
}

std::vector<OutputResult> TextureAtlas::Finish()
{
    const std::string descriptor = folder_ + AtlasDescriptorName(options_);
    std::vector<SIZE> sizes;
    for (const Glyph& g : glyphs_)
        sizes.push_back(AtlasRectangle(g.box, options_.padding));
    const std::optional<std::vector<AtlasPlace>> places = PackAtlas(sizes, options_.pageWidth, options_.pageHeight, options_.spacing);
    if (!places)
        return {NoMemory(descriptor)};
    int pageCount = 0;
    for (const AtlasPlace& place : *places)
        pageCount = std::max(pageCount, place.page + 1);
    std::vector<OutputResult> results;
    bool pagesWritten = true;
    for (int page = 0; page < pageCount; ++page) {
        std::string path = folder_ + PageName(options_, page);
        if (dryRun_) {
            results.push_back({GlyphOutcome::Written, std::move(path), {}});
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> bytes = PageFile(*places, page);
        results.push_back(bytes ? WriteResult(path, WriteWholeFile(path, *bytes)) : NoMemory(path));
        pagesWritten = pagesWritten && results.back().outcome == GlyphOutcome::Written;
    }
    // A descriptor is only of use with all its pages.
    if (dryRun_) {
        results.push_back({GlyphOutcome::Written, descriptor, {}});
    } else if (pagesWritten) {
        std::string text;
        try {
            text = BmFontText(Descriptor(*places, pageCount), options_.form);
        } catch (const std::bad_alloc&) {
            results.push_back(NoMemory(descriptor));
            return results;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        results.push_back(WriteResult(descriptor, WriteWholeFile(descriptor, std::span<const std::uint8_t>(bytes, text.size()))));
    }
    glyphs_.clear();
    return results;
}

} // namespace engine
