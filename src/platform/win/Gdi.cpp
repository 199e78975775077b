/*
 * Models GDI's device contexts and objects in memory. Each handle is the address of a
 * DeviceContext or an Object subclass, cast back on every call. A context holds one brush, pen,
 * font and palette, plus a bitmap when it is a memory context. Selecting an object swaps it into
 * its slot and moves the objects' selection counts, which DeleteObject checks before freeing.
 * Drawing (FillRect, TextOutA/W) writes only to the 32-bit pixel array of a bitmap from
 * CreateCompatibleBitmap that is selected into a memory context. Text calls decode ANSI or UTF-16
 * into characters, realise the selected font on first use, then measure, index or render. Each
 * bitmap keeps a uniform colour and a dirty rectangle so that refilling it touches only what was
 * drawn.
 */
#include "Gdi.h"

#include "CodePage.h"
#include "RealizedFont.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tag that SelectObject, FillRect, GetObjectA and SelectPalette check before casting an Object
// down to its subclass.
enum class Kind { Bitmap, Brush, Pen, Font, Palette };

// The base of every object handle. Stock objects live in StockObjects; DeleteObject answers TRUE
// for them and never frees them.
struct Object {
    explicit Object(Kind k, bool isStock = false) : kind(k), stock(isStock) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock;
    /// How many device contexts hold the object; it cannot be deleted while any does.
    /// Atomic: the stock objects are held by device contexts of every thread.
    std::atomic<int> selections = 0;
};

// bitsPixel is 1 for the stock monochrome bitmap and 32 for every bitmap that
// CreateCompatibleBitmap makes.
struct Bitmap : Object {
    Bitmap(int w, int h, int bits, bool isStock = false) : Object(Kind::Bitmap, isStock), width(w), height(h), bitsPixel(bits) {}
    int width;
    int height;
    int bitsPixel;
    /// 0x00BBGGRR per pixel, rows from the top; empty for the monochrome stock bitmap.
    std::vector<COLORREF> pixels;
    /// Every pixel outside `dirty` has the colour `uniform`, so that filling the whole
    /// bitmap with that colour again need only touch what was drawn since.
    COLORREF uniform = 0;
    // An empty dirty rectangle, {0,0,0,0} included, means every pixel has the colour `uniform`. A
    // new bitmap starts all black, which matches uniform 0.
    RECT dirty{0, 0, 0, 0};
    /// The memory device context the bitmap is selected into, if any.
    const void* owner = nullptr;
};

// A hollow brush fills nothing: FillRect skips it but still reports success.
struct Brush : Object {
    Brush(bool isHollow, COLORREF c, bool isStock = false) : Object(Kind::Brush, isStock), hollow(isHollow), color(c) {}
    bool hollow;
    COLORREF color;
};

// Its width is at least 1, because CreatePen raises smaller widths to 1.
struct Pen : Object {
    Pen(int w, COLORREF c, bool isStock = false) : Object(Kind::Pen, isStock), width(w), color(c) {}
    int width;
    COLORREF color;
};

// Keeps the caller's LOGFONTA and realises it lazily. `failed` records a failed realisation so
// that it is not attempted again on every call.
struct Font : Object {
    Font(const LOGFONTA& lf, bool isStock = false) : Object(Kind::Font, isStock), logFont(lf) {}
    LOGFONTA logFont;
    std::unique_ptr<RealizedFont> realized;
    bool failed = false;

    /// The realised font, made on first use; null when it cannot be realised.
    RealizedFont* Realized()
    {
        // Once `failed` is set, every later call returns null at once.
        if (!realized && !failed) {
            FontRequest request;
            // lfFaceName has no terminator when all LF_FACESIZE bytes are used, so strnlen bounds
            // the length. A name that does not convert from the ANSI code page fails the font.
            const std::optional<std::string> face = AnsiToUtf8(std::string_view(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE)));
            if (!face) {
                failed = true;
                return nullptr;
            }
            request.faceName = *face;
            request.height = logFont.lfHeight;
            request.weight = logFont.lfWeight;
            request.italic = logFont.lfItalic != 0;
            request.charset = logFont.lfCharSet;
            request.quality = logFont.lfQuality;
            // Width, escapement, orientation, underline and strike-out are not carried over,
            // because CreateFontIndirectA accepts only zero or false for them.
            realized = RealizedFont::Realize(request);
            failed = !realized;
        }
        return realized.get();
    }
};

// Carries no colours. GetStockObject hands out only the default palette, and SelectObject refuses
// palettes, so they change only through SelectPalette.
struct Palette : Object {
    explicit Palette(bool isStock) : Object(Kind::Palette, isStock) {}
};

/// GDI's stock objects. The system font is realised on first use like any other.
struct StockObjects {
    // A 1x1, 1-bit bitmap with no pixel array. Surface() is null for it, so a memory context draws
    // nothing until a 32-bit bitmap is selected into it.
    Bitmap monochrome{1, 1, 1, true};
    Brush whiteBrush{false, RGB(255, 255, 255), true};
    Brush blackBrush{false, RGB(0, 0, 0), true};
    Brush hollowBrush{true, 0, true};
    Pen blackPen{1, RGB(0, 0, 0), true};
    // "System" is one of the names in FontSubstitution.cpp's table.
    Font systemFont{SystemLogFont(), true};
    Palette defaultPalette{true};

    static LOGFONTA SystemLogFont()
    {
        LOGFONTA lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "System");
        return lf;
    }
};

// A function-local static, constructed on the first call; C++ runs that initialisation once even
// when several threads call at the same time.
StockObjects& Stock()
{
    static StockObjects stock;
    return stock;
}

// A zero-width or inverted rectangle is empty; for example {5,5,5,9} is empty.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

/// The part the two have in common; empty when they do not meet.
RECT Intersection(const RECT& a, const RECT& b)
{
    // The result can be inverted, for example {10,0,5,4} for rectangles that do not overlap;
    // callers test it with IsEmpty.
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

/// The smallest rectangle that holds both; an empty one holds nothing.
RECT Union(const RECT& a, const RECT& b)
{
    // An empty side is ignored rather than joined. Union({0,0,0,0},{10,10,20,20}) gives
    // {10,10,20,20}, not {0,0,20,20}, so a reset bounds or dirty rectangle is not dragged to the
    // origin.
    if (IsEmpty(b))
        return a;
    if (IsEmpty(a))
        return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

struct DeviceContext {
    /// A memory device context owns a bitmap; a window device context stands for the
    /// screen and has none.
    bool memory;
    // Null only for a window context; a memory context always holds a bitmap, the stock one at
    // first.
    Bitmap* bitmap;
    Brush* brush;
    Pen* pen;
    Font* font;
    Palette* palette;
    COLORREF background = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    COLORREF text = RGB(0, 0, 0);
    /// The bounds of what was drawn since they were last reset, accumulated while enabled.
    bool boundsEnabled = false;
    RECT bounds{0, 0, 0, 0};

    /// Adds a drawn area to the bounds, when they are accumulated.
    void Drawn(const RECT& rect)
    {
        if (boundsEnabled)
            bounds = Union(bounds, rect);
    }

    // Every context starts with the stock brush, pen, font and palette, and a memory context also
    // starts with the monochrome bitmap. Each held object's count is raised so that the
    // destructor's decrements balance.
    explicit DeviceContext(bool isMemory)
        : memory(isMemory), bitmap(isMemory ? &Stock().monochrome : nullptr), brush(&Stock().whiteBrush), pen(&Stock().blackPen),
          font(&Stock().systemFont), palette(&Stock().defaultPalette)
    {
        for (Object* object : Held())
            ++object->selections;
    }

    // Clearing the owner lets the bitmap be selected into another memory context afterwards. The
    // stock bitmap never gets an owner, so clearing it changes nothing.
    ~DeviceContext()
    {
        if (bitmap != nullptr)
            bitmap->owner = nullptr;
        for (Object* object : Held())
            --object->selections;
    }

    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The objects whose selection counts this context holds. The bitmap is listed only when there
    // is one.
    std::vector<Object*> Held() const
    {
        std::vector<Object*> held{brush, pen, font, palette};
        if (bitmap != nullptr)
            held.push_back(bitmap);
        return held;
    }

    /// The pixels that drawing goes to: those of a 32-bit bitmap of a memory device context.
    Bitmap* Surface() const { return (bitmap != nullptr && !bitmap->pixels.empty()) ? bitmap : nullptr; }
};

// An HDC is the DeviceContext's address reinterpreted, and HandleOf below is its inverse. Callers
// test the result for null.
DeviceContext* DcOf(HDC dc) { return reinterpret_cast<DeviceContext*>(dc); }

HDC HandleOf(DeviceContext* dc) { return reinterpret_cast<HDC>(dc); }

// An HGDIOBJ is the Object's own address.
Object* ObjectOf(HGDIOBJ handle) { return static_cast<Object*>(handle); }

// Turns an Object back into the typed handle (HBITMAP, HBRUSH and so on) that the public call
// returns.
template <class Handle>
Handle HandleOf(Object* object)
{
    return reinterpret_cast<Handle>(object);
}

/// Puts `object` in `slot` and returns the object it replaces.
template <class T>
Object* Replace(T*& slot, T* object)
{
    // The slot must not be null. Selecting the object already in the slot lowers and then raises
    // its count, leaving it unchanged.
    T* old = slot;
    --old->selections;
    ++object->selections;
    slot = object;
    return old;
}

/// `rect` cut to the bitmap; empty (right <= left or bottom <= top) when they do not meet.
RECT Clip(const Bitmap& bitmap, RECT rect)
{
    // Cuts only to the bitmap's edges and does not correct an inverted input. On a 10x6 bitmap,
    // {-5,2,20,8} becomes {0,2,10,6}.
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, bitmap.width), std::min<LONG>(rect.bottom, bitmap.height)};
}

/// Adds a drawn area to the bitmap's dirty rectangle.
void Touch(Bitmap& bitmap, RECT rect)
{
    // Only the part on the bitmap is added; an empty clip leaves the dirty rectangle unchanged.
    bitmap.dirty = Union(bitmap.dirty, Clip(bitmap, rect));
}

// The rectangle must lie inside the bitmap and must not be empty; callers clip and test it first.
void FillPixels(Bitmap& bitmap, const RECT& rect, COLORREF color)
{
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        COLORREF* row = bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
        std::fill(row + rect.left, row + rect.right, color);
    }
}

// Three cases. A partial fill in the uniform colour rewrites only the pixels that were drawn. A
// partial fill in another colour grows the dirty rectangle. A fill of the whole bitmap sets a new
// uniform colour.
void FillClipped(Bitmap& bitmap, RECT rect, COLORREF color)
{
    rect = Clip(bitmap, rect);
    if (IsEmpty(rect))
        return;
    // Only a fill that covers the whole bitmap can change `uniform`, because only then does every
    // pixel outside the dirty rectangle take the new colour.
    const bool whole = rect.left == 0 && rect.top == 0 && rect.right == bitmap.width && rect.bottom == bitmap.height;
    const RECT& dirty = bitmap.dirty;
    // The dirty rectangle is reset only when the fill covers all of it. A fill that covers only
    // part of it leaves it as it is, which still holds every non-uniform pixel.
    if (!whole && color == bitmap.uniform) {
        // Outside the dirty rectangle the pixels have this colour already, and still do.
        const RECT inside = Intersection(rect, dirty);
        if (IsEmpty(inside))
            return;
        FillPixels(bitmap, inside, color);
        if (rect.left <= dirty.left && rect.top <= dirty.top && rect.right >= dirty.right && rect.bottom >= dirty.bottom)
            bitmap.dirty = RECT{0, 0, 0, 0};
        return;
    }
    // A fill in a colour other than the uniform one makes its area dirty.
    if (!whole) {
        FillPixels(bitmap, rect, color);
        Touch(bitmap, rect);
        return;
    }
    // For a whole fill in the uniform colour, only the dirty area needs rewriting. On a 100x100
    // white bitmap dirty at {10,10,20,20}, that is 100 pixels instead of 10000.
    FillPixels(bitmap, color == bitmap.uniform ? bitmap.dirty : rect, color);
    bitmap.uniform = color;
    bitmap.dirty = RECT{0, 0, 0, 0};
}

/// Lays `color` over `under` with the given coverage, each channel rounded.
COLORREF Blend(COLORREF under, COLORREF color, unsigned coverage)
{
    // Mixes red, green and blue at shifts 0, 8 and 16 and leaves the top byte 0. Black at coverage
    // 128 over white gives (0*128 + 255*127 + 127) / 255 = 127 in each channel.
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned below = (under >> shift) & 0xFF;
        const unsigned above = (color >> shift) & 0xFF;
        out |= static_cast<COLORREF>((above * coverage + below * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

// (x, y) is the pen origin. The glyph's box starts at (left, top) from it, and coverage holds one
// byte per pixel in rows of glyph.width.
void DrawCoverage(Bitmap& bitmap, int x, int y, const GlyphImage& glyph, COLORREF color)
{
    const RECT area = Clip(bitmap, RECT{x + glyph.left, y + glyph.top, x + glyph.left + glyph.width, y + glyph.top + glyph.height});
    // Black on a part of the bitmap that is all white: every pixel is 255 - coverage in
    // each channel, which needs neither the pixel under it nor a test.
    const bool blackOnWhite = color == RGB(0, 0, 0) && bitmap.uniform == RGB(255, 255, 255) && IsEmpty(Intersection(area, bitmap.dirty));
    // blackOnWhite must be decided before Touch, because Touch adds this area to the dirty
    // rectangle and the test would then always fail.
    Touch(bitmap, area);
    // The glyph's columns that lie on the bitmap.
    const int x0 = x + glyph.left;
    // The visible columns of the glyph. With x0 = -3, a glyph width of 10 and a bitmap width of 5,
    // first = 3 and end = 8, so glyph columns 3 to 7 land on pixels 0 to 4.
    const int first = std::clamp(-x0, 0, glyph.width);
    const int end = std::clamp(bitmap.width - x0, first, glyph.width);
    for (int j = 0; j < glyph.height; ++j) {
        const int py = y + glyph.top + j;
        if (py < 0 || py >= bitmap.height)
            continue;
        const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(glyph.width);
        COLORREF* row = bitmap.pixels.data() + static_cast<std::size_t>(py) * static_cast<std::size_t>(bitmap.width);
        // Every column is written, zero coverage included, because the pixel under it is known to
        // be white.
        if (blackOnWhite) {
            for (int i = first; i < end; ++i)
                row[x0 + i] = (255u - coverage[i]) * 0x010101u;
            continue;
        }
        for (int i = first; i < end; ++i) {
            COLORREF& pixel = row[x0 + i];
            const unsigned c = coverage[i];
            // Zero coverage leaves the pixel as it is, and full coverage sets the colour exactly,
            // without rounding through Blend.
            if (c == 0)
                continue;
            if (c == 255)
                pixel = color;
            else
                pixel = Blend(pixel, color, c);
        }
    }
}

/// One character of text as a font draws it.
struct TextCharacter {
    // A Unicode code point.
    char32_t codePoint;
    /// Turned as a double-byte character of a vertical face is.
    bool sideways;
};

/// The characters of `count` ANSI bytes; nothing when some bytes do not convert.
std::optional<std::vector<TextCharacter>> Characters(const char* text, int count, bool verticalFace)
{
    // A DBCS lead byte takes the next byte with it, but a lead byte that is the last byte is
    // converted alone. Only two-byte characters are turned, and only in a vertical face.
    std::vector<TextCharacter> out;
    for (int i = 0; i < count;) {
        const int length = (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < count) ? 2 : 1;
        const auto utf8 = AnsiToUtf8(std::string_view(text + i, static_cast<std::size_t>(length)));
        if (!utf8)
            return std::nullopt;
        for (char32_t cp : CodePoints(*utf8))
            out.push_back(TextCharacter{cp, verticalFace && length == 2});
        i += length;
    }
    return out;
}

/// The characters of `count` UTF-16 code units; nothing when they are not valid UTF-16.
/// In a vertical face the wide characters are turned: those that the ANSI code page
/// holds in two bytes, and those beyond Latin-1 that it cannot hold.
std::optional<std::vector<TextCharacter>> WideCharacters(const WCHAR* text, int count, bool verticalFace)
{
    std::vector<TextCharacter> out;
    for (int i = 0; i < count; ++i) {
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A surrogate with no partner fails the whole text.
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            return std::nullopt;
        bool wide = false;
        // ASCII is never turned. U+00E9 that the code page cannot hold is not turned either,
        // because it is not above 0xFF.
        if (verticalFace && cp > 0x7F) {
            const std::optional<std::string> ansi = Utf8ToAnsi(Utf8Of(cp));
            wide = ansi ? ansi->size() == 2 : cp > 0xFF;
        }
        out.push_back(TextCharacter{cp, wide});
    }
    return out;
}

/// The realised font of `dc` and the characters of the text, or nothing when either fails.
template <class Char, class Decode>
std::optional<std::pair<RealizedFont*, std::vector<TextCharacter>>> FontAndCharacters(HDC dc, const Char* text, int count, Decode decode)
{
    // A null text is accepted only with count 0, and then yields no characters. The font is
    // realised before decoding, because the decoder needs to know whether it is vertical.
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || count < 0 || (text == nullptr && count > 0))
        return std::nullopt;
    RealizedFont* font = context->font->Realized();
    if (font == nullptr)
        return std::nullopt;
    auto characters = decode(text, count, font->IsVertical());
    if (!characters)
        return std::nullopt;
    return std::make_pair(font, std::move(*characters));
}

// The decoder is chosen by the character type of the text: ANSI bytes here, UTF-16 below.
std::optional<std::pair<RealizedFont*, std::vector<TextCharacter>>> FontAndCharacters(HDC dc, const char* text, int count)
{
    return FontAndCharacters(dc, text, count, Characters);
}

std::optional<std::pair<RealizedFont*, std::vector<TextCharacter>>> FontAndCharacters(HDC dc, const WCHAR* text, int count)
{
    return FontAndCharacters(dc, text, count, WideCharacters);
}

/// How far the pen moves over the characters and the cell's height; nothing when the
/// font fails on one of them.
std::optional<SIZE> Extent(RealizedFont& font, const std::vector<TextCharacter>& characters)
{
    // Cell widths of 8, 8 and 10 at a font height of 16 give {26, 16}; empty text gives {0,
    // height}.
    LONG width = 0;
    for (const TextCharacter& c : characters) {
        const std::optional<int> cell = font.CellWidth(c.codePoint, c.sideways);
        if (!cell)
            return std::nullopt;
        width += *cell;
    }
    return SIZE{width, font.Metrics().height};
}

/// Draws the characters with the first cell's top-left at (x, y), as TextOutA says.
BOOL DrawCharacters(DeviceContext& context, int x, int y, RealizedFont& font, const std::vector<TextCharacter>& characters)
{
    // Every glyph is rendered before anything is drawn, so a character that fails to render leaves
    // the bitmap untouched.
    Bitmap* surface = context.Surface();
    if (surface == nullptr)
        return FALSE;
    std::vector<GlyphImage> glyphs(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (!font.RenderCharacter(characters[i].codePoint, characters[i].sideways, glyphs[i]))
            return FALSE;
    }
    // Every background cell is filled before any glyph is drawn, so a glyph that overhangs into
    // the next cell is not painted over by that cell's background.
    if (context.backgroundMode == OPAQUE) {
        int pen = x;
        for (const GlyphImage& glyph : glyphs) {
            const RECT cell{pen, y, pen + glyph.cellWidth, y + glyph.cellHeight};
            FillClipped(*surface, cell, context.background);
            context.Drawn(Clip(*surface, cell));
            pen += glyph.cellWidth;
        }
    }
    int pen = x;
    for (const GlyphImage& glyph : glyphs) {
        DrawCoverage(*surface, pen, y, glyph, context.text);
        // The bounds grow by the glyph's inked box, which can extend beyond its cell.
        context.Drawn(Clip(*surface, RECT{pen + glyph.left, y + glyph.top, pen + glyph.left + glyph.width, y + glyph.top + glyph.height}));
        pen += glyph.cellWidth;
    }
    return TRUE;
}

} // namespace

// Ignores the window. Each call makes a new window context with no surface, to be freed by
// ReleaseDC.
HDC GetDC(HWND)
{
    return HandleOf(new DeviceContext(false));
}

// Refuses memory contexts, which are freed by DeleteDC instead. Returns 1 when the context is
// freed.
int ReleaseDC(HWND, HDC dc)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || context->memory)
        return 0;
    return DeleteDC(dc) ? 1 : 0;
}

// The source context is ignored; the new context always starts with the stock monochrome bitmap.
HDC CreateCompatibleDC(HDC)
{
    return HandleOf(new DeviceContext(true));
}

// Frees a context of either kind. Its destructor releases every object it held, so those objects
// can then be deleted.
BOOL DeleteDC(HDC dc)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr)
        return FALSE;
    delete context;
    return TRUE;
}

// Makes a 32-bit bitmap of black pixels, which agrees with its initial uniform colour 0 and empty
// dirty rectangle. A failed allocation returns null, and unique_ptr frees the Bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || width < 1 || height < 1)
        return nullptr;
    // A memory context holding a bitmap of other than 32 bits, the stock monochrome one included,
    // yields no bitmap. A window context always passes this test.
    if (context->memory && context->bitmap->bitsPixel != 32)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>(width, height, 32);
    try {
        bitmap->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), RGB(0, 0, 0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return HandleOf<HBITMAP>(bitmap.release());
}

// The same as CreateCompatibleBitmap.
HBITMAP CreateSurfaceBitmap(HDC dc, int width, int height)
{
    return CreateCompatibleBitmap(dc, width, height);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    // The top byte of the COLORREF is dropped, so the stored colour compares equal with `uniform`
    // and with RGB values.
    Object* brush = new Brush(false, color & 0x00FFFFFF);
    return HandleOf<HBRUSH>(brush);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only solid pens are made; any other style returns null.
    if (style != PS_SOLID)
        return nullptr;
    Object* pen = new Pen(std::max(width, 1), color & 0x00FFFFFF);
    return HandleOf<HPEN>(pen);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    // Rejects a zero height, an explicit width, any rotation, underline or strike-out. The quality
    // must be one of the four in FontQuality.h.
    if (logFont == nullptr || logFont->lfHeight == 0 || logFont->lfWidth != 0 || logFont->lfEscapement != 0 || logFont->lfOrientation != 0 ||
        logFont->lfUnderline != 0 || logFont->lfStrikeOut != 0)
        return nullptr;
    switch (logFont->lfQuality) {
    case DEFAULT_QUALITY:
    case NONANTIALIASED_QUALITY:
    case ANTIALIASED_QUALITY:
    case DESKTOP_QUALITY: break;
    default: return nullptr;
    }
    // The LOGFONTA is copied; the font is realised only when text first needs it.
    Object* font = new Font(*logFont);
    return HandleOf<HFONT>(font);
}

// Any index other than these six returns null.
HGDIOBJ GetStockObject(int index)
{
    StockObjects& stock = Stock();
    switch (index) {
    case WHITE_BRUSH: return static_cast<Object*>(&stock.whiteBrush);
    case BLACK_BRUSH: return static_cast<Object*>(&stock.blackBrush);
    case NULL_BRUSH: return static_cast<Object*>(&stock.hollowBrush);
    case BLACK_PEN: return static_cast<Object*>(&stock.blackPen);
    case SYSTEM_FONT: return static_cast<Object*>(&stock.systemFont);
    case DEFAULT_PALETTE: return static_cast<Object*>(&stock.defaultPalette);
    default: return nullptr;
    }
}

// A selected object is refused with FALSE and stays alive. A stock object reports TRUE but is
// kept.
BOOL DeleteObject(HGDIOBJ handle)
{
    Object* object = ObjectOf(handle);
    if (object == nullptr)
        return FALSE;
    if (object->stock)
        return TRUE;
    if (object->selections > 0)
        return FALSE;
    delete object;
    return TRUE;
}

// Returns the object that was in the same slot. A bitmap needs a memory context and must not be
// owned by another context. Stock bitmaps never get an owner, so they can be held by many contexts
// at once.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    DeviceContext* context = DcOf(dc);
    Object* object = ObjectOf(handle);
    if (context == nullptr || object == nullptr)
        return nullptr;
    switch (object->kind) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        if (!context->memory || (bitmap->owner != nullptr && bitmap->owner != context))
            return nullptr;
        // The owner of the outgoing bitmap is cleared first, so selecting the same bitmap again
        // clears and then sets it back.
        context->bitmap->owner = nullptr;
        if (!bitmap->stock)
            bitmap->owner = context;
        return Replace(context->bitmap, bitmap);
    }
    case Kind::Brush: return Replace(context->brush, static_cast<Brush*>(object));
    case Kind::Pen: return Replace(context->pen, static_cast<Pen*>(object));
    case Kind::Font: return Replace(context->font, static_cast<Font*>(object));
    // Palettes go through SelectPalette.
    case Kind::Palette: return nullptr;
    }
    return nullptr;
}

// The force-background flag is ignored. Returns the palette that was selected before.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    DeviceContext* context = DcOf(dc);
    Object* object = ObjectOf(palette);
    if (context == nullptr || object == nullptr || object->kind != Kind::Palette)
        return nullptr;
    return HandleOf<HPALETTE>(Replace(context->palette, static_cast<Palette*>(object)));
}

// Returns the previous colour, or CLR_INVALID for a null context; the top byte is dropped as in
// CreateSolidBrush.
COLORREF SetBkColor(HDC dc, COLORREF color)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr)
        return CLR_INVALID;
    return std::exchange(context->background, color & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC dc)
{
    DeviceContext* context = DcOf(dc);
    return context == nullptr ? CLR_INVALID : context->background;
}

// Accepts only OPAQUE and TRANSPARENT. Returns the previous mode, or 0 on failure.
int SetBkMode(HDC dc, int mode)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(context->backgroundMode, mode);
}

int GetBkMode(HDC dc)
{
    DeviceContext* context = DcOf(dc);
    return context == nullptr ? 0 : context->backgroundMode;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr)
        return CLR_INVALID;
    return std::exchange(context->text, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC dc)
{
    DeviceContext* context = DcOf(dc);
    return context == nullptr ? CLR_INVALID : context->text;
}

// Fails on a window context, which has no surface. The bounds grow by the rectangle cut to the
// bitmap.
int FillRect(HDC dc, const RECT* rect, HBRUSH brushHandle)
{
    DeviceContext* context = DcOf(dc);
    Object* object = ObjectOf(brushHandle);
    if (context == nullptr || rect == nullptr || object == nullptr || object->kind != Kind::Brush)
        return 0;
    Bitmap* surface = context->Surface();
    if (surface == nullptr)
        return 0;
    const auto* brush = static_cast<const Brush*>(object);
    if (!brush->hollow) {
        FillClipped(*surface, *rect, brush->color);
        context->Drawn(Clip(*surface, *rect));
    }
    return 1;
}

// Answers only OBJ_BITMAP, and gives null for a window context.
HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    const DeviceContext* context = DcOf(dc);
    if (context == nullptr || type != OBJ_BITMAP)
        return nullptr;
    return context->bitmap;
}

// Answers only bitmaps. bmBits points into the bitmap's own pixel array, and is null for the
// monochrome stock bitmap.
int GetObjectA(HGDIOBJ handle, int size, void* buffer)
{
    Object* object = ObjectOf(handle);
    if (object == nullptr || object->kind != Kind::Bitmap || buffer == nullptr || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    auto* bitmap = static_cast<Bitmap*>(object);
    BITMAP info {};
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmWidthBytes = bitmap->width * static_cast<LONG>(sizeof(COLORREF));
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPixel);
    info.bmBits = bitmap->pixels.empty() ? nullptr : bitmap->pixels.data();
    std::memcpy(buffer, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

// Coordinates outside the bitmap, and a window context with no bitmap, give CLR_INVALID.
COLORREF GetPixel(HDC dc, int x, int y)
{
    const DeviceContext* context = DcOf(dc);
    if (context == nullptr || context->bitmap == nullptr)
        return CLR_INVALID;
    const Bitmap* bitmap = context->bitmap;
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
        return CLR_INVALID;
    // The monochrome stock bitmap's one pixel is black.
    if (bitmap->pixels.empty())
        return RGB(0, 0, 0);
    return bitmap->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->width) + static_cast<std::size_t>(x)];
}

// Sizes come from the realised font, and weight, italic and character set from the LOGFONTA.
// FW_DONTCARE (0) is reported as FW_NORMAL, and the digitised aspect is always 96 by 96.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || metrics == nullptr)
        return FALSE;
    RealizedFont* font = context->font->Realized();
    if (font == nullptr)
        return FALSE;
    const FontMetrics& m = font->Metrics();
    const LOGFONTA& lf = context->font->logFont;
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.aveCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmItalic = lf.lfItalic;
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

namespace {

// Writes one index per decoded character, so a surrogate pair or a two-byte ANSI character fills
// one slot. Glyph 0 becomes 0xFFFF only under GGI_MARK_NONEXISTING_GLYPHS. Returns the number
// written.
DWORD GlyphIndices(const std::optional<std::pair<RealizedFont*, std::vector<TextCharacter>>>& found, WORD* indices, DWORD flags)
{
    if (!found || indices == nullptr)
        return GDI_ERROR;
    const auto& [font, characters] = *found;
    DWORD n = 0;
    for (const TextCharacter& c : characters) {
        const unsigned glyph = font->GlyphIndex(c.codePoint);
        indices[n++] = (glyph == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS)) ? 0xFFFF : static_cast<WORD>(glyph);
    }
    return n;
}

} // namespace

DWORD GetGlyphIndicesA(HDC dc, const char* text, int count, WORD* indices, DWORD flags)
{
    return GlyphIndices(FontAndCharacters(dc, text, count), indices, flags);
}

DWORD GetGlyphIndicesW(HDC dc, const WCHAR* text, int count, WORD* indices, DWORD flags)
{
    return GlyphIndices(FontAndCharacters(dc, text, count), indices, flags);
}

// With no buffer or a zero size it returns the bytes from `offset` to the table's end. The DWORD
// 'name' as Windows packs it, 0x656D616E, becomes 0x6E616D65.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size)
{
    DeviceContext* context = DcOf(dc);
    RealizedFont* font = context != nullptr ? context->font->Realized() : nullptr;
    if (font == nullptr)
        return GDI_ERROR;
    // Windows packs the tag's first letter in the lowest byte, FreeType in the highest.
    const std::uint32_t tag = (table & 0xFF) << 24 | (table & 0xFF00) << 8 | (table >> 8 & 0xFF00) | table >> 24;
    // A call with a null buffer gives the table's length without copying.
    const std::optional<std::size_t> length = font->TableData(tag, 0, nullptr, 0);
    // An offset equal to the length is allowed and yields 0 bytes available.
    if (!length || offset > *length)
        return GDI_ERROR;
    const std::size_t available = *length - offset;
    if (buffer == nullptr || size == 0)
        return static_cast<DWORD>(available);
    // Copies no more than the caller's size or what the table holds past the offset.
    const std::size_t copied = std::min<std::size_t>(size, available);
    return font->TableData(tag, offset, buffer, copied) ? static_cast<DWORD>(copied) : GDI_ERROR;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    const auto found = FontAndCharacters(dc, text, count);
    const std::optional<SIZE> extent = found ? Extent(*found->first, found->second) : std::nullopt;
    if (!extent || size == nullptr)
        return FALSE;
    *size = *extent;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size)
{
    const auto found = FontAndCharacters(dc, text, count);
    const std::optional<SIZE> extent = found ? Extent(*found->first, found->second) : std::nullopt;
    if (!extent || size == nullptr)
        return FALSE;
    *size = *extent;
    return TRUE;
}

// Sideways characters and those beyond U+FFFF are left out, because KERNINGPAIR holds 16-bit
// characters.
std::vector<KERNINGPAIR> GetKerningPairsAmongW(HDC dc, const WCHAR* characters, int count)
{
    const auto found = FontAndCharacters(dc, characters, count);
    if (!found)
        return {};
    std::vector<char32_t> upright;
    for (const TextCharacter& c : found->second) {
        if (!c.sideways && c.codePoint <= 0xFFFF)
            upright.push_back(c.codePoint);
    }
    std::vector<KERNINGPAIR> pairs;
    for (const KerningPair& pair : found->first->KerningPairs(upright))
        pairs.push_back(KERNINGPAIR{static_cast<WORD>(pair.first), static_cast<WORD>(pair.second), pair.amount});
    return pairs;
}

// found implies a non-null context, so the DcOf result can be dereferenced.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
    const auto found = FontAndCharacters(dc, text, count);
    return found ? DrawCharacters(*DcOf(dc), x, y, *found->first, found->second) : FALSE;
}

BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count)
{
    const auto found = FontAndCharacters(dc, text, count);
    return found ? DrawCharacters(*DcOf(dc), x, y, *found->first, found->second) : FALSE;
}

// The returned state describes the bounds before this call. A reset runs before accumulate, so
// DCB_RESET | DCB_ACCUMULATE sets the bounds to `rect`. When both are given, DCB_DISABLE is
// applied after DCB_ENABLE and wins.
UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr)
        return 0;
    const UINT previous = (context->boundsEnabled ? DCB_ENABLE : DCB_DISABLE) | (IsEmpty(context->bounds) ? DCB_RESET : DCB_SET);
    if (flags & DCB_RESET)
        context->bounds = RECT{0, 0, 0, 0};
    if ((flags & DCB_ACCUMULATE) && rect != nullptr)
        context->bounds = Union(context->bounds, *rect);
    if (flags & DCB_ENABLE)
        context->boundsEnabled = true;
    if (flags & DCB_DISABLE)
        context->boundsEnabled = false;
    return previous;
}

// Copies the bounds out first, then resets them if DCB_RESET is given. The returned state
// describes the bounds as copied.
UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags)
{
    DeviceContext* context = DcOf(dc);
    if (context == nullptr || rect == nullptr)
        return 0;
    *rect = context->bounds;
    const UINT state = IsEmpty(context->bounds) ? DCB_RESET : DCB_SET;
    if (flags & DCB_RESET)
        context->bounds = RECT{0, 0, 0, 0};
    return state;
}

// Only GGO_NATIVE, optionally GGO_UNHINTED, with the identity matrix; `fixed` turns FIXED{1,0}
// into 65536. Vertical fonts are refused.
DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer, const MAT2* matrix)
{
    const auto fixed = [](const FIXED& f) { return static_cast<std::int32_t>(f.value) * 65536 + f.fract; };
    if ((format & ~GGO_UNHINTED) != GGO_NATIVE || matrix == nullptr || fixed(matrix->eM11) != 65536 || fixed(matrix->eM12) != 0
        || fixed(matrix->eM21) != 0 || fixed(matrix->eM22) != 65536)
        return GDI_ERROR;
    DeviceContext* context = DcOf(dc);
    RealizedFont* font = context != nullptr ? context->font->Realized() : nullptr;
    if (font == nullptr || font->IsVertical())
        return GDI_ERROR;
    RECT box{};
    int advance = 0;
    const std::optional<std::vector<std::uint8_t>> outline = font->NativeOutline(character, (format & GGO_UNHINTED) != 0, box, advance);
    if (!outline)
        return GDI_ERROR;
    // The black box is at least 1 by 1. Its origin is the box's top-left, and top is above bottom.
    if (metrics != nullptr) {
        *metrics = GLYPHMETRICS{static_cast<UINT>(std::max<LONG>(box.right - box.left, 1)),
                                static_cast<UINT>(std::max<LONG>(box.top - box.bottom, 1)), POINT{box.left, box.top},
                                static_cast<short>(advance), 0};
    }
    // With no buffer or a zero size, only the outline's size is returned. A buffer that is too
    // small fails without copying.
    if (buffer == nullptr || size == 0)
        return static_cast<DWORD>(outline->size());
    if (size < outline->size())
        return GDI_ERROR;
    std::copy(outline->begin(), outline->end(), static_cast<std::uint8_t*>(buffer));
    return static_cast<DWORD>(outline->size());
}
