#pragma once
/// The descriptor of a texture atlas in AngelCode's BMFont forms, which game engines read
/// bitmap fonts from: text (key=value lines), XML, and JSON with the same fields.
///
/// Glossary. Page: one image of the atlas. Char: a glyph's rectangle on a page with its
/// offsets from the pen and its advance. Kerning: how far the pen moves besides the
/// advance between two characters. Ids are Unicode code points.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The descriptor's forms.
enum class BmFontForm {
    Text, ///< "info face=... size=..." lines
    Xml,  ///< <font><info .../>...</font>
    Json, ///< {"info": {...}, "common": {...}, "pages": [...], "chars": [...], "kernings": [...]}
};

/// How the glyphs were drawn.
struct BmFontInfo {
    std::string face;
    /// The em height in pixels.
    int size = 0;
    bool bold = false;
    bool italic = false;
    /// Whether the pages hold grey edges.
    bool smooth = false;
    /// Transparent pixels around each glyph in its rectangle, on every side.
    int padding = 0;
    /// Pixels between rectangles, across and down.
    int spacing = 0;
    /// When the pages hold signed distance fields: the distance, in pixels, from the
    /// darkest to the brightest value (twice the spread); 0 when they hold glyphs.
    int distanceRange = 0;
};

/// What every glyph shares.
struct BmFontCommon {
    /// The distance between two lines of text.
    int lineHeight = 0;
    /// The baseline's distance from the top of a line.
    int base = 0;
    /// The size of every page.
    int scaleW = 0;
    int scaleH = 0;
    /// What each channel of the pages holds: BmFontChannel's values.
    int alphaChnl = 0;
    int redChnl = 0;
    int greenChnl = 0;
    int blueChnl = 0;
};

/// What a channel of the pages holds, as `common`'s alphaChnl, redChnl, greenChnl and
/// blueChnl say it.
enum BmFontChannel : int {
    kChannelGlyph = 0,   ///< the glyph
    kChannelOutline = 1, ///< its outline
    kChannelBoth = 2,    ///< the glyph and its outline
    kChannelZero = 3,    ///< 0 everywhere
    kChannelOne = 4,     ///< 255 everywhere
};

/// A glyph: its rectangle on its page, the offsets of the rectangle's top-left corner
/// from the pen (at the top of the line), and how far the pen moves on.
struct BmFontChar {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
    int page = 0;
};

/// A kerning pair: `amount` pixels added to the advance of `first` before `second`.
struct BmFontKerning {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    int amount = 0;
};

/// A whole descriptor.
struct BmFont {
    BmFontInfo info;
    BmFontCommon common;
    /// The pages' file names, page 0 first.
    std::vector<std::string> pages;
    std::vector<BmFontChar> chars;
    /// The kerning pairs, when they were asked for: the text and XML forms leave out the
    /// kernings block without them, the JSON form has an empty array.
    std::optional<std::vector<BmFontKerning>> kernings;
};

/// BmFontText: the descriptor `font` in `form`. Pages of distance fields are said so as
/// readers of each form look for it: the text and XML forms end `info` with fieldType="sdf"
/// and distanceRange, the JSON form has a "distanceField" object after "info" with the same
/// two fields. Every glyph's channel is 15 (all four),
/// its characters are Unicode (unicode=1, no charset), unstretched and drawn once (aa=1).
///
/// Each form is UTF-8 whatever bytes the face and page names hold: a byte that begins no
/// valid UTF-8 sequence becomes U+FFFD. Each string is written as its form reads it back:
/// the text form quotes it with a backslash before a quote or a backslash and a control
/// character as \xHH; XML escapes & < > " as entities and a tab or line break as a
/// character reference, and writes U+FFFD for what XML 1.0 cannot hold (the other control
/// characters, U+FFFE, U+FFFF); JSON escapes as JSON does, a control character as \u00HH.
std::string BmFontText(const BmFont& font, BmFontForm form);

} // namespace engine
