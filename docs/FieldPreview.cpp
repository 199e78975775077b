// Draws a line of text from two atlases of the same glyphs, as a game engine draws text
// from a texture, at three scales: on the left from an atlas of the glyphs as drawn (the
// coverage sampled bilinearly), on the right from an atlas of their distance fields (the
// field sampled bilinearly, then a smoothstep around 128 as wide as one pixel of the
// screen, as engines' shaders do). Both descriptors are of the text form; the glyph
// atlas's pages are opaque, black ink on white; the field atlas's field is in alpha. It also
// writes the field atlas's first page as opaque greys, the field as its grey, to be seen
// on any background.
//
// Usage: inkcast_field_preview GLYPHS.fnt FIELDS.fnt TEXT OUT.png PAGE.png   (TEXT in UTF-8)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Char {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
};

/// A descriptor of the text form, one page, as RGBA.
struct Atlas {
    std::map<char32_t, Char> chars;
    int lineHeight = 0;
    int distanceRange = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    /// Channel `c` of the page at (u, v), bilinearly between pixel centres, 0 to 1.
    double Sample(double u, double v, int c) const
    {
        const auto at = [&](int x, int y) {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] / 255.0;
        };
        const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
        const double fx = u - x, fy = v - y;
        return (at(x, y) * (1 - fx) + at(x + 1, y) * fx) * (1 - fy) + (at(x, y + 1) * (1 - fx) + at(x + 1, y + 1) * fx) * fy;
    }
};

int Field(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? 0 : std::stoi(line.substr(at + key.size() + 2));
}

bool ReadAtlas(const std::string& path, Atlas& atlas)
{
    std::ifstream in(path);
    std::string line, page;
    while (std::getline(in, line)) {
        if (line.rfind("info ", 0) == 0) {
            atlas.distanceRange = Field(line, "distanceRange");
        } else if (line.rfind("common ", 0) == 0) {
            atlas.lineHeight = Field(line, "lineHeight");
        } else if (line.rfind("page ", 0) == 0 && page.empty()) {
            const std::size_t q = line.find("file=\"");
            page = line.substr(q + 6, line.find('"', q + 6) - q - 6);
        } else if (line.rfind("char ", 0) == 0) {
            atlas.chars[static_cast<char32_t>(Field(line, "id"))] = Char{Field(line, "x"),       Field(line, "y"),
                                                                         Field(line, "width"),   Field(line, "height"),
                                                                         Field(line, "xoffset"), Field(line, "yoffset"),
                                                                         Field(line, "xadvance")};
        }
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string file = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + page;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (page.empty() || !png_image_begin_read_from_file(&image, file.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    atlas.width = static_cast<int>(image.width);
    atlas.height = static_cast<int>(image.height);
    atlas.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, atlas.rgba.data(), 0, nullptr) != 0;
}

std::u32string Utf32(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

double Smoothstep(double low, double high, double x)
{
    const double t = std::clamp((x - low) / (high - low), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

/// Draws `text` from `atlas` at `scale` on the grey `canvas` (`stride` wide), its line's
/// top-left at (left, top): the darker of what is there and the text's ink.
void DrawText(const Atlas& atlas, const std::u32string& text, double scale, int left, int top, std::vector<unsigned char>& canvas,
              int stride)
{
    double pen = left;
    const bool field = atlas.distanceRange > 0;
    // One pixel of the screen in the field's values: the smoothstep's half width.
    const double halfWidth = field ? 0.5 / (atlas.distanceRange * scale) : 0;
    for (const char32_t c : text) {
        const auto found = atlas.chars.find(c);
        if (found == atlas.chars.end())
            continue;
        const Char& g = found->second;
        const double x0 = pen + g.xoffset * scale, y0 = top + g.yoffset * scale;
        for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y0 + g.height * scale)); ++y) {
            for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x0 + g.width * scale)); ++x) {
                const double u = (x + 0.5 - x0) / scale, v = (y + 0.5 - y0) / scale;
                if (u < 0 || v < 0 || u > g.width || v > g.height)
                    continue;
                const double tu = g.x + u - 0.5, tv = g.y + v - 0.5;
                const double ink = field ? Smoothstep(0.5 - halfWidth, 0.5 + halfWidth, atlas.Sample(tu, tv, 3))
                                         : 1.0 - atlas.Sample(tu, tv, 0);
                if (x < 0 || y < 0 || x >= stride || static_cast<std::size_t>(y) >= canvas.size() / stride)
                    continue;
                unsigned char& out = canvas[static_cast<std::size_t>(y) * stride + x];
                out = std::min(out, static_cast<unsigned char>(std::lround(255 * (1 - ink))));
            }
        }
        pen += g.xadvance * scale;
    }
}

bool WriteGrey(const char* path, int width, int height, const std::vector<unsigned char>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    if (png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr))
        return true;
    std::fprintf(stderr, "inkcast_field_preview: cannot write %s\n", path);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s GLYPHS.fnt FIELDS.fnt TEXT OUT.png PAGE.png\n", argv[0]);
        return 2;
    }
    Atlas glyphs, fields;
    if (!ReadAtlas(argv[1], glyphs) || !ReadAtlas(argv[2], fields) || fields.distanceRange == 0) {
        std::fprintf(stderr, "%s: cannot read the atlases, or the second holds no distance fields\n", argv[0]);
        return 2;
    }
    const std::u32string text = Utf32(argv[3]);
    const double scales[] = {1, 2.5, 5};
    int advance = 0;
    for (const char32_t c : text)
        advance += glyphs.chars.count(c) ? glyphs.chars.at(c).xadvance : 0;
    const int margin = 24;
    const int columnWidth = static_cast<int>(advance * scales[2]) + margin;
    const int width = 2 * columnWidth + margin;
    int height = margin;
    for (const double s : scales)
        height += static_cast<int>(glyphs.lineHeight * s) + margin;
    std::vector<unsigned char> canvas(static_cast<std::size_t>(width) * height, 255);
    int top = margin;
    for (const double s : scales) {
        DrawText(glyphs, text, s, margin, top, canvas, width);
        DrawText(fields, text, s, margin + columnWidth, top, canvas, width);
        top += static_cast<int>(glyphs.lineHeight * s) + margin;
    }
    std::vector<unsigned char> page(static_cast<std::size_t>(fields.width) * fields.height);
    for (std::size_t k = 0; k < page.size(); ++k)
        page[k] = fields.rgba[4 * k + 3];
    return WriteGrey(argv[4], width, height, canvas) && WriteGrey(argv[5], fields.width, fields.height, page) ? 0 : 1;
}
