/*
 * Gathers each drawn glyph's pixels and metrics in Take. Finish then packs the padded rectangles
 * of the glyphs that are not blank onto pages with stb_rect_pack. It writes one PNG per page and,
 * only when every page was written, a BMFont descriptor. AtlasRectangle, PackAtlas, AutoPageSize
 * and AtlasChannels are the free pieces that TextureAtlas calls. glyphs_ keeps the glyphs in the
 * order they were taken, and the places vector that Finish builds uses the same index, so PageFile
 * and Descriptor read the two side by side. Finish clears the gathered glyphs when it ends.
 */
#include "TextureAtlas.h"

#include "CodePage.h"
#include "FileWriter.h"
#include "GlyphName.h"
#include "WideText.h"

#include <algorithm>
#include <new>
#include <stb_rect_pack.h>

namespace engine {

namespace {

// An atlas named "font" gives "font_0.png" for page 0. Descriptor lists these names and Finish
// writes files under them, so both go through this one function.
std::string PageName(const AtlasOptions& options, int page)
{
    return options.name + "_" + std::to_string(page) + ".png";
}

// Also the result Finish gives when AutoPageSize or PackAtlas returns nothing, whatever the cause.
OutputResult NoMemory(std::string path)
{
    return {GlyphOutcome::OutOfMemory, std::move(path), std::make_error_code(std::errc::not_enough_memory)};
}

} // namespace

// A 10×14 box with padding 2 needs a 14×18 rectangle.
SIZE AtlasRectangle(const GlyphCrop& crop, int padding)
{
    return SIZE{crop.width + 2 * padding, crop.height + 2 * padding};
}

std::optional<std::vector<AtlasPlace>> PackAtlas(const std::vector<SIZE>& sizes, int pageWidth, int pageHeight, int spacing)
{
    // Each rectangle is packed with the spacing on its right and bottom, into a page as
    // much larger: so two rectangles lie the spacing apart, and one may reach the edge.
    std::vector<AtlasPlace> places;
    // Each rect's id is its index into `sizes`. It still finds the right place after unplaced
    // rects are moved into `left` and lose their position.
    std::vector<stbrp_rect> waiting;
    std::vector<stbrp_node> nodes;
    // Every allocation happens here, so running out of memory returns nothing before any packing
    // starts.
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
    // Each pass packs what is still waiting onto a fresh page, reusing the same node storage.
    for (int page = 0; !waiting.empty(); ++page) {
        stbrp_context context;
        // The target is the page grown by the spacing. With a 512 page and spacing 1, the target
        // is 513×513, so a 512-wide glyph (513 with its spacing) still fits.
        stbrp_init_target(&context, pageWidth + spacing, pageHeight + spacing, nodes.data(), static_cast<int>(nodes.size()));
        stbrp_pack_rects(&context, waiting.data(), static_cast<int>(waiting.size()));
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& r : waiting) {
            // Placed rects record the current page; the rest wait for the next page.
            if (r.was_packed)
                places[static_cast<std::size_t>(r.id)] = AtlasPlace{page, r.x, r.y};
            else
                left.push_back(r);
        }
        // Nothing fitted on an empty page, so no later page would do better. Without this check
        // the loop would never end.
        if (left.size() == waiting.size())
            return std::nullopt; // larger than a page
        waiting = std::move(left);
    }
    return places;
}

std::optional<SIZE> AutoPageSize(const std::vector<SIZE>& sizes, int spacing)
{
    // The rectangles with the spacing on their right and bottom, as PackAtlas packs them:
    // no page smaller than their area or their largest side holds them.
    long long area = 0;
    // Holds the sides without spacing, because a rectangle alone at a page edge needs none.
    SIZE largest{0, 0};
    for (const SIZE& s : sizes) {
        // The product is taken in long long, so many large glyphs cannot overflow int.
        area += static_cast<long long>(s.cx + spacing) * (s.cy + spacing);
        largest.cx = std::max(largest.cx, s.cx);
        largest.cy = std::max(largest.cy, s.cy);
    }
    // Square, then twice as wide: each page twice the area of the one before it.
    for (int height = kAutoPageSmallest; height <= kAutoPageLargest; height *= 2) {
        // The pages tried run 64×64, 128×64, 128×128, 256×128 and so on, each twice the area of
        // the one before.
        for (const int width : {height, 2 * height}) {
            // Pages too small by side or by area are skipped without running the packer. The width
            // check also drops 8192×4096.
            if (width > kAutoPageLargest || largest.cx > width || largest.cy > height
                || area > static_cast<long long>(width + spacing) * (height + spacing))
                continue;
            // Every side already fits this page, so nothing here is a packer failure, and the
            // search stops rather than trying larger pages.
            const std::optional<std::vector<AtlasPlace>> places = PackAtlas(sizes, width, height, spacing);
            if (!places)
                return std::nullopt;
            // Only a page holding every rectangle on page 0 is chosen. With no rectangles at all,
            // 64×64 is returned on the first try.
            if (std::all_of(places->begin(), places->end(), [](const AtlasPlace& p) { return p.page == 0; }))
                return SIZE{width, height};
        }
    }
    // No single page held them all, so the atlas spreads over several pages of the largest square,
    // provided each rectangle fits one.
    if (largest.cx > kAutoPageLargest || largest.cy > kAutoPageLargest)
        return std::nullopt;
    return SIZE{kAutoPageLargest, kAutoPageLargest};
}

void AtlasChannels(const PixelDepth& depth, InkColour ink, bool fields, BmFontCommon* common)
{
    int alpha = kChannelGlyph;
    // White ink sets the colours to one and puts the glyph in alpha. Black ink puts the glyph in
    // the colours when fields are on, and sets them to zero otherwise.
    int colour = ink == InkColour::White ? kChannelOne : fields ? kChannelGlyph : kChannelZero;
    // Any depth but 8 bits gives opaque pages.
    if (depth.bits != 8) {
        // Opaque pages: the glyph in the colours (turned over with black ink, which the
        // channel values cannot say), no transparency.
        alpha = kChannelOne;
        colour = kChannelGlyph;
    }
    common->alphaChnl = alpha;
    common->redChnl = colour;
    common->greenChnl = colour;
    common->blueChnl = colour;
}

std::string AtlasDescriptorName(const AtlasOptions& options)
{
    return options.name + (options.form == BmFontForm::Json ? ".json" : ".fnt");
}

// With autoPageSize the page starts at the largest side, so Take's TooLarge check measures against
// it. Finish replaces it with the chosen size.
TextureAtlas::TextureAtlas(std::string folderText, std::string listFileName, AtlasOptions options, bool dryRun)
    : folder_(OutputFolder(folderText, listFileName)),
      options_(std::move(options)),
      dryRun_(dryRun),
      pageWidth_(options_.autoPageSize ? kAutoPageLargest : options_.pageWidth),
      pageHeight_(options_.autoPageSize ? kAutoPageLargest : options_.pageHeight)
{
}

std::vector<OutputResult> TextureAtlas::Take(const DrawnGlyph& glyph)
{
    // Glyphs have no file of their own, so every result names the descriptor.
    const std::string descriptor = folder_ + AtlasDescriptorName(options_);
    const std::optional<char32_t> codePoint = CodePointOf(glyph.character);
    // NoName carries an empty path.
    if (!codePoint)
        return {{GlyphOutcome::NoName, {}, {}}};
    const bool blank = glyph.blank || glyph.crop.width <= 0 || glyph.crop.height <= 0;
    // A distance field brings its own box, which replaces the crop for the size, the offsets and
    // the pixels.
    const GlyphCrop box = glyph.field != nullptr ? glyph.field->box : glyph.crop;
    const SIZE size = AtlasRectangle(box, options_.padding);
    // Blank glyphs take no rectangle, so their size is never checked.
    if (!blank && (size.cx > pageWidth_ || size.cy > pageHeight_))
        return {{GlyphOutcome::TooLarge, descriptor, {}}};
    // A dry run packs the boxes alone.
    std::optional<KeptPixels> pixels = KeptPixels{};
    try {
        if (!dryRun_ && !blank && glyph.field != nullptr)
            pixels = KeptPixels{box.width, box.height, false, glyph.field->values};
        else if (!dryRun_ && !blank)
            pixels = KeepPixels(glyph.pixels, glyph.crop, glyph.backColor, options_.depth.bits == 24);
    } catch (const std::bad_alloc&) {
        pixels.reset();
    }
    if (!pixels)
        return {NoMemory(descriptor)};
    // A blank first glyph fills in the font's height but leaves the flag false, so the first glyph
    // that is not blank still overwrites it with its crop height.
    if (!lineHeightKnown_) {
        lineHeightKnown_ = !blank;
        lineHeight_ = blank ? glyph.metrics.tmHeight : glyph.crop.height;
    }
    // After Finish clears glyphs_, the next glyph taken sets these again.
    if (glyphs_.empty()) {
        base_ = glyph.metrics.tmAscent;
        size_ = glyph.metrics.tmHeight - glyph.metrics.tmInternalLeading;
        bold_ = glyph.metrics.tmWeight >= FW_BOLD;
        italic_ = glyph.metrics.tmItalic != 0;
        back_ = glyph.backColor;
    }
    try {
        if (blank)
            glyphs_.push_back(Glyph{*codePoint, GlyphCrop{0, 0, 0, 0}, 0, 0, glyph.advance, {}});
        else
            glyphs_.push_back(
                Glyph{*codePoint, box, box.left - glyph.penX, box.top - glyph.crop.top, glyph.advance, std::move(*pixels)});
    } catch (const std::bad_alloc&) {
        return {NoMemory(descriptor)};
    }
    return {{GlyphOutcome::Gathered, descriptor, {}}};
}

std::optional<std::vector<std::uint8_t>> TextureAtlas::PageFile(const std::vector<AtlasPlace>& places, int page) const
{
    const int width = pageWidth_;
    const int height = pageHeight_;
    const bool fields = options_.distanceField > 0;
    std::vector<COLORREF> pixels;
    try {
        // Beyond every field: 0, the farthest outside.
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fields ? RGB(0, 0, 0) : back_);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        // The places share glyphs_' indexing. Each glyph goes inside its rectangle, offset by the
        // padding, so the padding ring stays as background.
        if (!Blank(glyphs_[i]) && places[i].page == page)
            PutPixels(glyphs_[i].pixels, pixels.data(), width, places[i].x + options_.padding, places[i].y + options_.padding);
    }
    if (fields) {
        // Grey and alpha: white over the field, or the field in both.
        const bool white = options_.ink == InkColour::White;
        std::vector<std::uint8_t> rows;
        try {
            rows.resize(pixels.size() * 2);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            // The field's value is read from the red byte of each page pixel.
            const std::uint8_t value = GetRValue(pixels[k]);
            // There are two bytes per pixel, grey then alpha, so a row is width × 2 bytes long.
            rows[2 * k] = white ? 255 : value;
            rows[2 * k + 1] = value;
        }
        return EncodePng(PngImage{width, height, PngColour::GreyAlpha8, rows.data(), static_cast<std::size_t>(width) * 2});
    }
    // Without fields, the whole page is encoded as one crop at the options' depth and ink.
    return BuildPngFile(PixelView{pixels.data(), width, height, width}, GlyphCrop{0, 0, width, height}, back_, options_.depth,
                        options_.ink);
}

BmFont TextureAtlas::Descriptor(const std::vector<AtlasPlace>& places, int pageCount) const
{
    const int p = options_.padding;
    BmFont font;
    font.info = BmFontInfo{options_.face, size_, bold_, italic_, false, p, options_.spacing, 2 * options_.distanceField};
    font.common = BmFontCommon{lineHeight_, base_, pageWidth_, pageHeight_};
    AtlasChannels(options_.depth, options_.ink, options_.distanceField > 0, &font.common);
    for (int page = 0; page < pageCount; ++page)
        font.pages.push_back(PageName(options_, page));
    std::u16string text;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        const Glyph& g = glyphs_[i];
        // Blank glyphs are included, so kerning pairs are asked for every character of the atlas.
        text += Utf16Of(g.codePoint);
        if (Blank(g)) {
            font.chars.push_back(BmFontChar{g.codePoint, 0, 0, 0, 0, 0, 0, g.advance, 0});
            continue;
        }
        const SIZE size = AtlasRectangle(g.box, p);
        // The offsets are those of the rectangle, the padding included.
        font.chars.push_back(BmFontChar{g.codePoint, places[i].x, places[i].y, size.cx, size.cy, g.xOffset - p, g.yOffset - p, g.advance,
                                        places[i].page});
        // Any sample other than 0 or 255 marks the font as smoothed. One-bit pages are never
        // checked.
        if (options_.depth.bits != 1) {
            font.info.smooth = font.info.smooth
                || std::any_of(g.pixels.samples.begin(), g.pixels.samples.end(), [](std::uint8_t s) { return s != 0 && s != 255; });
        }
    }
    // Sorted by code point only after places has been read by index, since sorting breaks the link
    // to glyphs_.
    std::sort(font.chars.begin(), font.chars.end(), [](const BmFontChar& a, const BmFontChar& b) { return a.id < b.id; });
    if (options_.kerningFont != nullptr) {
        // The kernings list exists, possibly empty, whenever a kerning font was given.
        font.kernings.emplace();
        for (const KERNINGPAIR& pair :
             GetKerningPairsAmongW(options_.kerningFont, WideText(text), static_cast<int>(text.size())))
            font.kernings->push_back(BmFontKerning{pair.wFirst, pair.wSecond, pair.iKernAmount});
    }
    return font;
}

std::vector<OutputResult> TextureAtlas::Finish()
{
    const std::string descriptor = folder_ + AtlasDescriptorName(options_);
    // The glyphs that take a place on a page, the blank ones left at page 0.
    std::vector<SIZE> sizes;
    // Maps each entry of `sizes` back to its glyph's index.
    std::vector<std::size_t> packed;
    std::vector<AtlasPlace> places;
    try {
        // Blank glyphs keep the default place: page 0 at 0, 0.
        places.resize(glyphs_.size());
        for (std::size_t i = 0; i < glyphs_.size(); ++i) {
            if (!Blank(glyphs_[i])) {
                sizes.push_back(AtlasRectangle(glyphs_[i].box, options_.padding));
                packed.push_back(i);
            }
        }
    } catch (const std::bad_alloc&) {
        return {NoMemory(descriptor)};
    }
    if (options_.autoPageSize) {
        const std::optional<SIZE> page = AutoPageSize(sizes, options_.spacing);
        if (!page)
            return {NoMemory(descriptor)};
        pageWidth_ = page->cx;
        pageHeight_ = page->cy;
    }
    const std::optional<std::vector<AtlasPlace>> placed = PackAtlas(sizes, pageWidth_, pageHeight_, options_.spacing);
    if (!placed)
        return {NoMemory(descriptor)};
    // The page count is the highest page used plus one. With no glyph that is not blank it is 0,
    // and only the descriptor is written.
    int pageCount = 0;
    for (std::size_t k = 0; k < packed.size(); ++k) {
        places[packed[k]] = (*placed)[k];
        pageCount = std::max(pageCount, (*placed)[k].page + 1);
    }
    std::vector<OutputResult> results;
    bool pagesWritten = true;
    for (int page = 0; page < pageCount; ++page) {
        std::string path = folder_ + PageName(options_, page);
        // A dry run reports each page as written without building or writing it.
        if (dryRun_) {
            results.push_back({GlyphOutcome::Written, std::move(path), {}});
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> bytes = PageFile(places, page);
        // A failed page does not stop the others, but it clears pagesWritten so the descriptor is
        // skipped.
        results.push_back(bytes ? WriteResult(path, WriteWholeFile(path, *bytes)) : NoMemory(path));
        pagesWritten = pagesWritten && results.back().outcome == GlyphOutcome::Written;
    }
    // A descriptor is only of use with all its pages.
    if (dryRun_) {
        results.push_back({GlyphOutcome::Written, descriptor, {}});
    } else if (pagesWritten) {
        std::string text;
        try {
            // Descriptor must read places before glyphs_ is cleared below.
            text = BmFontText(Descriptor(places, pageCount), options_.form);
        } catch (const std::bad_alloc&) {
            results.push_back(NoMemory(descriptor));
            return results;
        }
        // The descriptor text's bytes are written as they are.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        results.push_back(WriteResult(descriptor, WriteWholeFile(descriptor, std::span<const std::uint8_t>(bytes, text.size()))));
    }
    glyphs_.clear();
    return results;
}

} // namespace engine
