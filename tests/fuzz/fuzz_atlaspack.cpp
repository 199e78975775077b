// The atlas packer with odd page and glyph sizes: it refuses the rectangles only when one
// is larger than a page; else every rectangle lies inside its page, two on a page lie the
// spacing apart, and the pages are used from the first with none left empty.
//
// Input: the page's width and height (two bytes each, 1 to 8192), the spacing (two
// bytes, 0 to 1000), then each rectangle's width and height (two bytes each, 1 to one
// more than the page's side), at most 256 rectangles.

#include "TextureAtlas.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

int Two(const std::uint8_t* at)
{
    return at[0] << 8 | at[1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const int width = 1 + Two(data) % 8192;
    const int height = 1 + Two(data + 2) % 8192;
    const int spacing = Two(data + 4) % 1001;
    std::vector<SIZE> sizes;
    bool oversize = false;
    for (std::size_t at = 6; at + 4 <= size && sizes.size() < 256; at += 4) {
        const SIZE s{1 + Two(data + at) % (width + 1), 1 + Two(data + at + 2) % (height + 1)};
        oversize = oversize || s.cx > width || s.cy > height;
        sizes.push_back(s);
    }
    const auto places = engine::PackAtlas(sizes, width, height, spacing);
    if (places.has_value() == oversize || (places && places->size() != sizes.size()))
        std::abort();
    if (!places)
        return 0;
    std::set<int> pages;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const engine::AtlasPlace& a = (*places)[i];
        const SIZE& s = sizes[i];
        if (a.page < 0 || a.x < 0 || a.y < 0 || a.x + s.cx > width || a.y + s.cy > height)
            std::abort();
        pages.insert(a.page);
        for (std::size_t j = 0; j < i; ++j) {
            const engine::AtlasPlace& b = (*places)[j];
            const SIZE& t = sizes[j];
            const bool apart = a.page != b.page || a.x + s.cx + spacing <= b.x || b.x + t.cx + spacing <= a.x
                || a.y + s.cy + spacing <= b.y || b.y + t.cy + spacing <= a.y;
            if (!apart)
                std::abort();
        }
    }
    if (!pages.empty() && (*pages.begin() != 0 || *pages.rbegin() != static_cast<int>(pages.size()) - 1))
        std::abort();
    return 0;
}
