// The texture atlas and the contact sheet: how they lay glyphs out, and inkcast-export's
// atlas read back in each descriptor form by the tests' own readers (Descriptors.h), its
// pages by libpng, compared with the PNG files and the manifest of the same glyphs.

#include "ContactSheet.h"
#include "Descriptors.h"
#include "ExportRun.h"
#include "ImageFiles.h"
#include "TextureAtlas.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Drops the two-character prefix and parses the rest as hexadecimal, so "U+3042" gives 0x3042,
// which is 12354; a field with no hex digits after the prefix makes std::stoi throw, and the test
// stops there.
int CodePoint(const std::string& manifestField)
{
    return std::stoi(manifestField.substr(2), nullptr, 16); // "U+3042"
}

// Eight one-character lines, six of one byte and two of two bytes each; the atlas and sheet tests
// below count on exactly eight manifest rows from it.
const std::string kList = "F\ni\ng\nW\n\x82\xA0\n\x95\x5C\nA\nV\n";

} // namespace

// Checks the packer's rules directly: every rectangle lies inside its page, and two rectangles on
// one page are at least the spacing apart on some axis. A page's edge needs no spacing.
TEST(Atlas, PackedRectanglesLieInsideTheirPagesTheSpacingApart)
{
    const std::vector<SIZE> mixed = {{30, 20}, {10, 40}, {64, 64}, {1, 1}, {17, 33}, {40, 8}, {9, 9}, {25, 50}, {64, 1}, {1, 64}};
    // minPages is a lower bound, not an exact count. For 40 cells of 12 × 20 on 64 × 64 with
    // spacing 2, a row holds 4 (4×12+3×2 = 54, a fifth makes 68) and a column holds 3 (3×20+2×2 =
    // 64), so 12 fit on a page and 40 need at least 4 pages.
    struct Case {
        std::vector<SIZE> sizes;
        int width, height, spacing;
        int minPages;
    } const cases[] = {
        {mixed, 64, 64, 0, 2},
        {mixed, 64, 64, 3, 2},
        {mixed, 200, 100, 1, 1},
        {std::vector<SIZE>(40, SIZE{12, 20}), 64, 64, 2, 4}, // cells of one height, as glyphs have
        {{{64, 64}, {64, 64}}, 64, 64, 5, 2},                 // a page's size fits, the spacing beyond it
    };
    for (const Case& c : cases) {
        // PackAtlas returns one place for each size, in the same order, so places[i] belongs to
        // sizes[i].
        const auto places = engine::PackAtlas(c.sizes, c.width, c.height, c.spacing);
        ASSERT_TRUE(places.has_value());
        ASSERT_EQ(places->size(), c.sizes.size());
        int pages = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const engine::AtlasPlace& a = (*places)[i];
            const SIZE& s = c.sizes[i];
            // The count of pages used is the highest page index plus one, so a packer that skipped
            // a page index would still pass this bound.
            pages = std::max(pages, a.page + 1);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + s.cx <= c.width && a.y + s.cy <= c.height) << i;
            for (std::size_t j = 0; j < i; ++j) {
                const engine::AtlasPlace& b = (*places)[j];
                const SIZE& t = c.sizes[j];
                // Two rectangles are apart when they sit on different pages, or when one ends,
                // plus the spacing, before the other begins on x or on y. Touching is allowed only
                // when the spacing is 0.
                const bool apart = a.page != b.page || a.x + s.cx + c.spacing <= b.x || b.x + t.cx + c.spacing <= a.x
                    || a.y + s.cy + c.spacing <= b.y || b.y + t.cy + c.spacing <= a.y;
                EXPECT_TRUE(apart) << i << " and " << j << " with spacing " << c.spacing;
            }
        }
        EXPECT_GE(pages, c.minPages);
    }
    // A 65-wide rectangle cannot fit a 64-wide page, so the packer refuses the whole set and
    // places nothing.
    EXPECT_FALSE(engine::PackAtlas({{65, 10}}, 64, 64, 0).has_value()) << "larger than a page";
}

TEST(Atlas, ParsedBackInEachFormItHoldsTheGlyphsOfTheFilesAtTheManifestsOffsets)
{
    // Each case runs inkcast-export with one descriptor form and one set of atlas options. It then
    // checks the descriptor's fields, the page PNG files and every glyph's pixels against that
    // glyph's own PNG file and its manifest row.
    struct Case {
        const char* form;
        const char* face;
        const char* options;
        int padding, spacing, width, height;
        int bits; // as the PNG files store them: 16 is grey with alpha
        bool white; // white ink: the file's ink as alpha on white, or an opaque file's colours turned over
        // The bytes of one background pixel, one byte for each channel of the page. For example
        // {255, 0} is a white grey with zero alpha on a 16-bit grey-and-alpha page, and {0} is one
        // index on a 1-bit page.
        std::vector<std::uint8_t> background;
        std::vector<int> channels; // alpha, red, green, blue
    } const cases[] = {
        {"txt", "IPAGothic", "--padding 2 --spacing 1 --page-size 48x60", 2, 1, 48, 60, 16, true, {255, 0}, {0, 4, 4, 4}},
        {"json", "IPAGothic", "--page-ink black", 0, 1, 512, 512, 16, false, {0, 0}, {0, 3, 3, 3}},
        {"xml", "IPAPGothic", "--bits 24 --spacing 0 --crop advance --page-ink black", 0, 0, 512, 512, 24, false, {255, 255, 255}, {4, 0, 0, 0}},
        {"txt", "IPAPGothic", "--bits 24 --padding 1", 1, 1, 512, 512, 24, true, {0, 0, 0}, {4, 0, 0, 0}},
        {"json", "@IPAGothic", "--bits 1 --padding 1 --spacing 3 --page-size 100x60 --page-ink black", 1, 3, 100, 60, 1, false, {255}, {4, 0, 0, 0}},
        {"xml", "IPAGothic", "--bits 1 --page-ink white", 0, 1, 512, 512, 1, true, {0}, {4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir / "list.txt", kList);
        const std::string what = std::string(c.form) + " " + c.options;
        // --format png makes each glyph's own file a PNG the test can read back. The manifest
        // gives each file's path and its box numbers.
        const ExportResult r = Export(std::string("-q --pixels 20 --antialias on -f ") + Q(c.face) + " --format png --manifest "
                                      + Q(dir / "m.csv") + " --atlas font --atlas-format " + c.form + " " + c.options + " "
                                      + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << what << r.err;
        // Manifest columns as this test uses them: 0 is the file path, 2 is "U+XXXX", 4 is the
        // box's left column, 5 its width, 6 its height, 7 the base and 9 the advance. Row 0's
        // column 6 also gives lineHeight, so every box is a full line high.
        const auto manifest = ManifestRows(ReadBytes(dir / "m.csv"));
        ASSERT_EQ(manifest.size(), 8u);
        const Descriptor d = ReadDescriptor(dir / DescriptorName(c.form), c.form);

        const std::string p = std::to_string(c.padding), s = std::to_string(c.spacing);
        EXPECT_EQ(d.info.at("face"), c.face) << what;
        EXPECT_EQ(d.info.at("size"), "20") << what;
        EXPECT_EQ(d.info.at("unicode"), "1") << what;
        EXPECT_EQ(d.info.at("padding"), p + "," + p + "," + p + "," + p) << what;
        EXPECT_EQ(d.info.at("spacing"), s + "," + s) << what;
        EXPECT_EQ(d.common.at("lineHeight"), manifest[0][6]) << what;
        EXPECT_EQ(d.common.at("base"), manifest[0][7]) << what;
        EXPECT_EQ(d.common.at("scaleW"), std::to_string(c.width)) << what;
        EXPECT_EQ(d.common.at("scaleH"), std::to_string(c.height)) << what;
        EXPECT_EQ(d.common.at("pages"), std::to_string(d.pages.size())) << what;
        EXPECT_EQ(d.common.at("packed"), "0") << what;
        const char* const channelKeys[] = {"alphaChnl", "redChnl", "greenChnl", "blueChnl"};
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(d.common.at(channelKeys[k]), std::to_string(c.channels[k])) << what << " " << channelKeys[k];
        EXPECT_FALSE(d.kernings && !d.kernings->empty()) << what;
        // A 48 × 60 page with padding 2 and spacing 1 cannot hold all eight 20-pixel glyphs, so
        // this case must spill onto a second page.
        if (c.width == 48) {
            EXPECT_GT(d.pages.size(), 1u) << what << ": several pages";
        }
        std::vector<Image> pages;
        // Page files are named from the --atlas name and a page index from 0, and each must decode
        // with the page size and bit depth the case expects.
        for (std::size_t i = 0; i < d.pages.size(); ++i) {
            EXPECT_EQ(d.pages[i], "font_" + std::to_string(i) + ".png") << what;
            pages.push_back(Read(dir / d.pages[i]));
            ASSERT_EQ(pages.back().error, "") << what << d.pages[i];
            EXPECT_EQ(pages.back().width, c.width);
            EXPECT_EQ(pages.back().height, c.height);
            EXPECT_EQ(pages.back().bits, c.bits);
        }

        ASSERT_EQ(d.chars.size(), manifest.size()) << what;
        // Chars are looked up by id rather than by position, so the descriptor's order of chars
        // does not matter here.
        for (const auto& row : manifest) {
            const int id = CodePoint(row[2]);
            const auto found = std::find_if(d.chars.begin(), d.chars.end(), [id](const auto& ch) { return ch.at("id") == id; });
            ASSERT_NE(found, d.chars.end()) << what << " " << row[2];
            const std::map<std::string, int>& ch = *found;
            const std::string glyph = what + " " + row[2];
            // The manifest's box starts at its left column, the pen at column 0.
            EXPECT_EQ(ch.at("width"), std::stoi(row[5]) + 2 * c.padding) << glyph;
            EXPECT_EQ(ch.at("height"), std::stoi(row[6]) + 2 * c.padding) << glyph;
            EXPECT_EQ(ch.at("xoffset"), std::stoi(row[4]) - c.padding) << glyph;
            EXPECT_EQ(ch.at("yoffset"), -c.padding) << glyph;
            EXPECT_EQ(ch.at("xadvance"), std::stoi(row[9])) << glyph;
            EXPECT_EQ(ch.at("chnl"), 15) << glyph;
            ASSERT_LT(static_cast<std::size_t>(ch.at("page")), pages.size()) << glyph;
            const int x = ch.at("x"), y = ch.at("y"), w = ch.at("width"), h = ch.at("height");
            ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= c.width && y + h <= c.height) << glyph << " lies outside its page";
            for (const auto& other : d.chars) {
                // Only other chars on the same page are compared, and each pair is checked twice,
                // once from either side.
                if (&other == &ch || other.at("page") != ch.at("page"))
                    continue;
                EXPECT_TRUE(x + w + c.spacing <= other.at("x") || other.at("x") + other.at("width") + c.spacing <= x
                            || y + h + c.spacing <= other.at("y") || other.at("y") + other.at("height") + c.spacing <= y)
                    << glyph << " is not the spacing away from U+" << std::hex << other.at("id");
            }
            // Its pixels, the padding taken off, are those of its own file; the padding is background.
            const Image file = Read(row[0]);
            ASSERT_EQ(file.error, "") << row[0];
            const Image& page = pages[static_cast<std::size_t>(ch.at("page"))];
            ASSERT_EQ(file.channels, page.channels);
            for (int v = 0; v < h; ++v) {
                for (int u = 0; u < w; ++u) {
                    const std::uint8_t* atlas = page.At(x + u, y + v);
                    // Pixels in the padding ring of the cell must be the background. Inside, cell
                    // coordinates shifted by the padding index the glyph's own file.
                    const bool inside = u >= c.padding && v >= c.padding && u < w - c.padding && v < h - c.padding;
                    std::vector<std::uint8_t> expected = c.background;
                    if (inside) {
                        const std::uint8_t* f = file.At(u - c.padding, v - c.padding);
                        expected.assign(f, f + file.channels);
                        // White ink: the grey is white and the alpha the file's; opaque colours turned over.
                        if (c.white && page.channels == 2)
                            expected[0] = 255;
                        else if (c.white)
                            std::transform(expected.begin(), expected.end(), expected.begin(), [](std::uint8_t b) { return 255 - b; });
                    }
                    ASSERT_EQ(std::vector<std::uint8_t>(atlas, atlas + page.channels), expected) << glyph << " at " << u << ", " << v;
                }
            }
        }
    }
}

// The kerning pairs must come from the face, be limited to the listed glyphs and carry no zero
// amounts. They must also be the same list in all three forms.
TEST(Atlas, KerningPairsAreThoseOfTheFaceAmongTheGlyphsInEveryForm)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "A\nV\nT\no\nx\n");
    std::optional<std::vector<std::map<std::string, int>>> first;
    for (const char* form : {"txt", "xml", "json"}) {
        ASSERT_EQ(Export(std::string("-q -f 'DejaVu Sans' --pixels 32 --atlas font --kerning --atlas-format ") + form + " "
                         + Q(dir / "list.txt"))
                      .status,
                  0);
        const Descriptor d = ReadDescriptor(dir / DescriptorName(form), form);
        ASSERT_TRUE(d.kernings.has_value()) << form;
        // A pair the descriptor does not list counts as 0, so a missing AV or To pair fails the
        // less-than-zero checks below.
        const auto amount = [&](int a, int b) {
            for (const auto& k : *d.kernings) {
                if (k.at("first") == a && k.at("second") == b)
                    return k.at("amount");
            }
            return 0;
        };
        EXPECT_LT(amount('A', 'V'), 0) << form;
        EXPECT_LT(amount('V', 'A'), 0) << form;
        EXPECT_LT(amount('T', 'o'), 0) << form;
        // Both amounts are negative, so "less than" means To is pulled tighter than AV.
        EXPECT_LT(amount('T', 'o'), amount('A', 'V')) << form << ": To closes up more than AV at this size";
        for (const auto& k : *d.kernings) {
            EXPECT_NE(std::string("AVTox").find(static_cast<char>(k.at("first"))), std::string::npos) << form;
            EXPECT_NE(std::string("AVTox").find(static_cast<char>(k.at("second"))), std::string::npos) << form;
            EXPECT_NE(k.at("amount"), 0) << form;
        }
        // The list from the first form read is kept and each later form must equal it exactly,
        // order included.
        if (first) {
            EXPECT_EQ(*d.kernings, *first) << form;
        }
        first = d.kernings;
    }
    // Without --kerning the text form has no kernings block; JSON has an empty array.
    ASSERT_EQ(Export("-q -f 'DejaVu Sans' --pixels 32 --atlas font " + Q(dir / "list.txt")).status, 0);
    EXPECT_FALSE(ReadDescriptor(dir / "font.fnt", "txt").kernings.has_value());
    EXPECT_EQ(ReadBytes(dir / "font.fnt").find("kerning"), std::string::npos);
}

TEST(Atlas, EachFormEscapesItsNamesAsItsReaderTakesThemAndStaysUtf8)
{
    // The UTF-8 bytes of U+FFFD, the replacement every form writes for bytes it cannot keep.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string name;
        std::string text, xml, json; // the face's value in each form
        std::string back;            // read back from the text and JSON forms
        // XML replaces a control character such as \x01 with U+FFFD, but keeps newline and tab as
        // character references and keeps \x7F as is. The text and JSON forms escape all of these
        // and read them back unchanged.
        std::string xmlBack;         // from XML, which cannot hold every control character
    } const cases[] = {
        {"IPAゴシック", "\"IPAゴシック\"", "\"IPAゴシック\"", "\"IPAゴシック\"", "IPAゴシック", "IPAゴシック"},
        {"a\"b\\c", R"("a\"b\\c")", R"("a&quot;b\c")", R"("a\"b\\c")", "a\"b\\c", "a\"b\\c"},
        {"<&>'", "\"<&>'\"", "\"&lt;&amp;&gt;'\"", "\"<&>'\"", "<&>'", "<&>'"},
        {"nl\nx\ty\x01\x7F", R"("nl\x0Ax\x09y\x01\x7F")", "\"nl&#10;x&#9;y" + fffd + "\x7F\"", R"("nl\u000Ax\u0009y\u0001\u007F")",
         "nl\nx\ty\x01\x7F", "nl\nx\ty" + fffd + "\x7F"},
        // Each byte that begins no UTF-8 sequence, a cut one too, is U+FFFD in every form.
        {"\xFF" "a\xE3\x81", "\"" + fffd + "a" + fffd + fffd + "\"", "\"" + fffd + "a" + fffd + fffd + "\"",
         "\"" + fffd + "a" + fffd + fffd + "\"", fffd + "a" + fffd + fffd, fffd + "a" + fffd + fffd},
    };
    for (const Case& c : cases) {
        engine::BmFont font;
        font.info.face = c.name;
        // Page names are built from the face, so each page name must also escape and read back
        // just as the face does.
        font.pages = {c.name + "_0.png"};
        // Negative offsets, here -5 and -6, check that signed numbers survive each writer and
        // reader.
        font.chars = {engine::BmFontChar{65, 1, 2, 3, 4, -5, -6, 7, 0}};
        struct Form {
            engine::BmFontForm form;
            std::string field, back;
            Descriptor (*read)(const std::string&);
        } const forms[] = {
            {engine::BmFontForm::Text, "face=" + c.text, c.back, ReadText},
            {engine::BmFontForm::Xml, "face=" + c.xml, c.xmlBack, ReadXml},
            {engine::BmFontForm::Json, "\"face\": " + c.json, c.back, ReadJson},
        };
        for (const Form& f : forms) {
            const std::string text = engine::BmFontText(font, f.form);
            // The face value must appear in the written text exactly as the form escapes it, not
            // only read back equal.
            EXPECT_NE(text.find(f.field), std::string::npos) << text;
            const Descriptor d = f.read(text);
            EXPECT_EQ(d.info.at("face"), f.back) << text;
            ASSERT_EQ(d.pages.size(), 1u) << text;
            EXPECT_EQ(d.pages[0], f.back + "_0.png") << text;
            ASSERT_EQ(d.chars.size(), 1u) << text;
            EXPECT_EQ(d.chars[0].at("yoffset"), -6) << text;
        }
    }
}

// The font file's name holds quote, markup, a newline, a backslash and a byte that is not UTF-8.
// The export must still succeed in every form.
TEST(Atlas, AFontFileOfAnyNameGivesDescriptorsTheirReadersTake)
{
    // The descriptor names the face as -f gives it: here a file name of markup, a line
    // break, a backslash and a byte that is not UTF-8.
    TempDir dir;
    const std::string font = dir / "q\"<&>\n\\\xFF.ttf";
    fs::copy_file(INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf", font);
    // The expected face is the font's path with the non-UTF-8 byte replaced by U+FFFD, since -f is
    // given a path and the descriptor names the face as given.
    const std::string face = dir / "q\"<&>\n\\\xEF\xBF\xBD.ttf";
    for (const char* form : {"txt", "xml", "json"}) {
        const ExportResult r = Export("-q --chars A -o " + Q(dir.Path().string()) + " -f " + Q(font) + " --atlas font --atlas-format " + form);
        ASSERT_EQ(r.status, 0) << form << r.err;
        const Descriptor d = ReadDescriptor(dir / DescriptorName(form), form);
        EXPECT_EQ(d.info.at("face"), face) << form;
        EXPECT_EQ(d.chars.size(), 1u) << form;
    }
}

// First a normal export measures the glyph of "i" from its manifest row. Then the page is made one
// pixel narrower than the glyph plus padding 3 on each side, which must end the export.
TEST(Atlas, AGlyphLargerThanAPageEndsTheExportNamingItAndTheSizeItNeeds)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "i\nF\n");
    TempDir side;
    ASSERT_EQ(Export("-q -f IPAGothic --pixels 20 -o " + Q(side.Path().string()) + " --manifest " + Q(side / "m.csv") + " "
                     + Q(dir / "list.txt"))
                  .status,
              0);
    const auto rows = ManifestRows(ReadBytes(side / "m.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // With padding 3 the glyph needs its width + 6 by its height + 6. For a 10 × 20 box that is
    // 16x26, and the page given is 15x64, one pixel too narrow.
    const std::string needs = std::to_string(std::stoi(rows[0][5]) + 6) + "x" + std::to_string(std::stoi(rows[0][6]) + 6);
    const std::string pageSize = std::to_string(std::stoi(rows[0][5]) + 5) + "x64";
    // A dry run (-n) must refuse in the same way, with exit status 2 and the same message.
    for (const char* dryRun : {"", "-n "}) {
        const ExportResult r = Export(std::string("-q ") + dryRun + "-f IPAGothic --pixels 20 --atlas font --padding 3 --page-size "
                                      + pageSize + " " + Q(dir / "list.txt"));
        EXPECT_EQ(r.status, 2) << dryRun;
        EXPECT_EQ(r.err, "inkcast-export: the glyph of i (U+0069) needs " + needs + " pixels on the atlas with its padding, more "
                         "than a page of " + pageSize + ": give a --page-size of at least " + needs + "\n") << dryRun;
        // Only list.txt remains in the folder: the refusal comes before any page or descriptor is
        // written.
        EXPECT_EQ(FilesIn(dir.Path()).size(), 1u) << dryRun << ": no page and no descriptor";
    }
}

// With --atlas alone, the output folder gets only the descriptor and page 0, no per-character
// files. With --atlas-format json and --format bmp, the folder holds the plain run's files plus
// exactly the JSON descriptor and page 0.
TEST(Atlas, AloneItWritesNoFileACharacterAndWithFormatTheSameFilesAsWithout)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", kList);
    TempDir alone, both, plain;
    const std::string list = Q(dir / "list.txt");
    ASSERT_EQ(Export("-q --atlas glyphs -o " + Q(alone.Path().string()) + " " + list).status, 0);
    ASSERT_EQ(Export("-q --atlas glyphs --atlas-format json --format bmp -o " + Q(both.Path().string()) + " " + list).status, 0);
    ASSERT_EQ(Export("-q -o " + Q(plain.Path().string()) + " " + list).status, 0);
    auto files = FilesIn(alone.Path());
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count("glyphs.fnt") + files.count("glyphs_0.png"), 2u);
    files = FilesIn(both.Path());
    EXPECT_EQ(files.count("glyphs.json") + files.count("glyphs_0.png"), 2u);
    files.erase("glyphs.json");
    files.erase("glyphs_0.png");
    EXPECT_TRUE(files == FilesIn(plain.Path()));
}

// Three crops give the space a box of width 0, 6 or 8. In every case the descriptor must still
// record it as a char of size 0 at 0,0 with only its advance, and it must take no room on the
// page.
TEST(Atlas, ABlankGlyphIsACharOfNoSizeWithItsAdvanceWhateverItsBox)
{
    // A surface 12 x 20 of white, a black bar in columns 8 and 9 of the top four rows.
    std::vector<COLORREF> surface(12 * 20, RGB(255, 255, 255));
    for (int y = 0; y < 4; ++y)
        surface[static_cast<std::size_t>(y * 12 + 8)] = surface[static_cast<std::size_t>(y * 12 + 9)] = RGB(0, 0, 0);
    const engine::PixelView view{surface.data(), 12, 20, 12};
    // tmHeight 20 becomes the descriptor's lineHeight, checked below.
    TEXTMETRICA metrics{};
    metrics.tmHeight = 20;
    metrics.tmAscent = 16;
    // The space's box as each crop makes it: no columns (ink), its advance, a cell.
    const engine::GlyphCrop spaceBoxes[] = {{0, 0, 0, 20}, {0, 0, 6, 20}, {0, 0, 8, 20}};
    for (const engine::GlyphCrop& box : spaceBoxes) {
        TempDir dir;
        engine::AtlasOptions options;
        options.name = "font";
        options.pageWidth = options.pageHeight = 32;
        options.padding = 1;
        engine::TextureAtlas atlas(dir.Path().string(), "", options, false);
        // An ASSERT inside this lambda returns only from the lambda, so a failed Take still lets
        // the test go on to Finish.
        const auto take = [&](const char* c, engine::GlyphCrop crop, int advance, bool blank) {
            const auto results = atlas.Take(engine::DrawnGlyph{c, metrics, crop, view, RGB(255, 255, 255), 0, advance, blank});
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].outcome, engine::GlyphOutcome::Gathered) << box.width;
        };
        // The blank space is taken first, so if it took any room, the bar's cell would not start
        // at 0,0.
        take(" ", box, 6, true); // blank, taken first
        // The crop covers exactly the bar's columns 8 and 9. With padding 1 the cell is 4 × 22 at
        // the page's corner.
        take("I", {8, 0, 2, 20}, 4, false);
        for (const auto& r : atlas.Finish())
            ASSERT_EQ(r.outcome, engine::GlyphOutcome::Written) << r.path;
        const Descriptor d = ReadDescriptor(dir / "font.fnt", "txt");
        ASSERT_EQ(d.chars.size(), 2u);
        const std::map<std::string, int> space = {{"id", 32}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}, {"xoffset", 0},
                                                  {"yoffset", 0}, {"xadvance", 6}, {"page", 0}, {"chnl", 15}};
        EXPECT_EQ(d.chars[0], space) << "box " << box.width;
        // The space took no place: the bar is alone at the page's corner, on one page.
        EXPECT_EQ(d.chars[1].at("x"), 0);
        EXPECT_EQ(d.chars[1].at("y"), 0);
        EXPECT_EQ(d.pages.size(), 1u);
        EXPECT_EQ(d.common.at("lineHeight"), "20");
    }
}

// The page grows from 64 × 64 through powers of two, doubling the width first. The height reaches
// the width but never passes it.
TEST(Atlas, AutoPageSizeIsTheSmallestPowerOfTwoPageThatHoldsEveryRectangle)
{
    struct Case {
        std::vector<SIZE> sizes;
        int spacing;
        // nullopt is expected only when one rectangle is wider or taller than 4096, the largest
        // page in these cases.
        std::optional<SIZE> page;
    } const cases[] = {
        {{}, 1, SIZE{64, 64}},
        {{{64, 64}}, 0, SIZE{64, 64}},
        {{{64, 64}}, 1, SIZE{64, 64}},               // no spacing needed at a page's edge
        {{{65, 10}}, 0, SIZE{128, 64}},              // twice as wide before square
        {{{10, 65}}, 0, SIZE{128, 128}},             // never higher than wide
        {{{64, 64}, {64, 64}}, 0, SIZE{128, 64}},
        {{{64, 64}, {64, 64}}, 1, SIZE{256, 128}},   // the spacing counted: 64 + 1 + 64 > 128
        {std::vector<SIZE>(4, SIZE{63, 63}), 1, SIZE{128, 128}},
        {std::vector<SIZE>(5, SIZE{63, 63}), 1, SIZE{256, 128}},
        {{{4096, 4096}}, 1, SIZE{4096, 4096}},
        {{{4096, 4096}, {10, 10}}, 1, SIZE{4096, 4096}}, // past the largest: its pages
        {{{4097, 1}}, 0, std::nullopt},
    };
    // The cases' expected sizes follow the rule above. Two 64 × 64 with spacing 1 need 64+1+64 =
    // 129, more than 128, so 256 × 128. Five 63 × 63 with spacing 1 fit four across 256 (4×63+3 =
    // 255) but only two across 128, so 256 × 128.
    for (const Case& c : cases) {
        const std::optional<SIZE> page = engine::AutoPageSize(c.sizes, c.spacing);
        ASSERT_EQ(page.has_value(), c.page.has_value()) << c.sizes.size();
        if (page) {
            EXPECT_EQ(page->cx, c.page->cx) << c.sizes.size() << " spacing " << c.spacing;
            EXPECT_EQ(page->cy, c.page->cy) << c.sizes.size() << " spacing " << c.spacing;
        }
    }
}

TEST(Atlas, AutoPageSizeChoosesAPageOfTheListAndSaysWhich)
{
    TempDir dir;
    std::string list;
    // Each line is the lead byte 0x82 followed by 0xA0, 0xA2 and so on up to 0xA0+38, which gives
    // twenty two-byte characters.
    for (int i = 0; i < 20; ++i)
        list += std::string("\x82") + static_cast<char>(0xA0 + 2 * i) + "\n"; // あ to の
    WriteBytes(dir / "list.txt", list);
    const std::string common = "-f IPAGothic --pixels 40 --atlas font " + Q(dir / "list.txt");
    // Without -q, the export reports on stderr the page size auto chose; the test looks for that
    // line.
    const ExportResult r = Export("--page-size auto " + common);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the atlas's pages: 256x256 (--page-size auto)\n"), std::string::npos) << r.err;
    const Descriptor d = ReadDescriptor(dir / "font.fnt", "txt");
    EXPECT_EQ(d.common.at("scaleW"), "256");
    EXPECT_EQ(d.common.at("scaleH"), "256");
    EXPECT_EQ(d.pages.size(), 1u);
    const Image page = Read(dir / "font_0.png");
    EXPECT_EQ(page.width, 256);
    EXPECT_EQ(page.height, 256);
    // The next smaller page would not hold them; a page of the size given does not say it.
    ASSERT_EQ(Export("-q --page-size 256x128 " + common).status, 0);
    EXPECT_GT(ReadDescriptor(dir / "font.fnt", "txt").pages.size(), 1u);
    const ExportResult fixed = Export("--page-size 256x256 " + common);
    // With a page size given, the "--page-size auto" report line is not written.
    EXPECT_EQ(fixed.err.find("--page-size auto"), std::string::npos);
}

TEST(Sheet, CellsLieOnPagesNoSideOfWhichExceedsTheLimit)
{
    // A page is columns × cellWidth + 1 by rows × cellHeight + 1, since neighbouring cells share a
    // border line. For 6 cells of 40 × 60 on 3 × 2, that is 121 × 121.
    struct Case {
        int count, cellWidth, cellHeight;
        int columns, rows, rowsPerPage, pages;
        SIZE first, last;
    } const cases[] = {
        {1, 40, 60, 1, 1, 1, 1, {41, 61}, {41, 61}},
        {6, 40, 60, 3, 2, 2, 1, {121, 121}, {121, 121}},          // as near square as the cells allow
        {100, 40, 40, 10, 10, 10, 1, {401, 401}, {401, 401}},
        {1000, 100, 100, 32, 32, 32, 1, {3201, 3201}, {3201, 3201}},
        {2000, 200, 50, 20, 100, 81, 2, {4001, 4051}, {4001, 951}},  // as many columns and rows as fit
        {5000, 100, 100, 40, 125, 40, 4, {4001, 4001}, {4001, 501}}, // more rows than a page holds
        {3, 5000, 30, 1, 3, 3, 1, {5001, 91}, {5001, 91}},          // a cell wider than a page: one column
    };
    // The 2000-cell case: 20 columns of 200 make 4001 (21 would make 4201). 81 rows of 50 make
    // 4051 (82 would make 4101), so 100 rows split into 81 and 19, and the last page is 19×50+1 =
    // 951 high.
    for (const Case& c : cases) {
        const engine::SheetLayout layout = engine::LayOutSheet(c.count, c.cellWidth, c.cellHeight);
        EXPECT_EQ(layout.columns, c.columns) << c.count;
        EXPECT_EQ(layout.rows, c.rows) << c.count;
        EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage) << c.count;
        ASSERT_EQ(layout.Pages(), c.pages) << c.count;
        EXPECT_EQ(layout.PageSize(0).cx, c.first.cx) << c.count;
        EXPECT_EQ(layout.PageSize(0).cy, c.first.cy) << c.count;
        EXPECT_EQ(layout.PageSize(c.pages - 1).cx, c.last.cx) << c.count;
        EXPECT_EQ(layout.PageSize(c.pages - 1).cy, c.last.cy) << c.count;
    }
    // Zero cells make zero pages. The first page keeps the path given, later pages get "_N" before
    // a lower-case .png, and a path with no extension gets .png added.
    EXPECT_EQ(engine::LayOutSheet(0, 10, 10).Pages(), 0);
    EXPECT_EQ(engine::SheetPagePath("sheet.png", 0), "sheet.png");
    EXPECT_EQ(engine::SheetPagePath("sheet.png", 1), "sheet_1.png");
    EXPECT_EQ(engine::SheetPagePath("out/Sheet.PNG", 12), "out/Sheet_12.png");
    EXPECT_EQ(engine::SheetPagePath("sheet", 2), "sheet_2.png");
}

TEST(Sheet, AKnownListMakesASheetOfItsSizeAndALongOneSeveralPages)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", kList);
    const ExportResult r = Export("-q -f IPAGothic --pixels 20 --sheet " + Q(dir / "sheet.png") + " " + Q(dir / "list.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Image sheet = Read(dir / "sheet.png");
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.bits, 24);
    // 8 cells in a grid of 3 × 3, each 58 × 60 pixels with its borders: a code point
    // label of the 12-pixel face is wider than any box, which is 22 rows high, above two
    // label lines of 13.
    EXPECT_EQ(sheet.width, 3 * 58 + 1);
    // Three rows of 60-pixel cells plus one shared border line give 181.
    EXPECT_EQ(sheet.height, 3 * 60 + 1);
    // Eight BMP glyph files, the sheet and list.txt make 10 files.
    EXPECT_EQ(FilesIn(dir.Path()).size(), 10u) << "the sheet besides the BMP files";

    // 177 cells 2,009 pixels wide: two columns to a page, pages of as many rows as fit.
    std::string characters;
    // 94 one-byte characters from 0x21 to 0x7E, and 83 two-byte ones with lead byte 0x82 from 0x9F
    // to 0xF1, make 177.
    for (int c = 0x21; c < 0x7F; ++c)
        characters += static_cast<char>(c);
    for (int c = 0x9F; c <= 0xF1; ++c)
        characters += std::string("\x82") + static_cast<char>(c);
    WriteBytes(dir / "long.txt", characters);
    TempDir out;
    const ExportResult many = Export("-q -a -f IPAGothic --pixels 40 --crop cell --cell-width 2000 --format png -o "
                                     + Q(out.Path().string()) + " --sheet " + Q(dir / "long.png") + " " + Q(dir / "long.txt"));
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(FilesIn(out.Path()).size(), 177u);
    const Image first = Read(dir / "long.png");
    const Image second = Read(dir / "long_1.png");
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(second.error, "");
    // Each cell is 2009 wide with its border. Two columns make 4019, and a third would pass the
    // side limit.
    EXPECT_EQ(first.width, 2 * 2009 + 1);
    EXPECT_EQ(second.width, first.width);
    // 89 rows in all: as many on the first page as fit in 4,096 pixels, the rest on the second.
    const int cellHeight = (first.height - 1 + second.height - 1) / 89;
    EXPECT_EQ((first.height - 1) % cellHeight, 0);
    EXPECT_EQ((second.height - 1) % cellHeight, 0);
    EXPECT_LE(first.height, engine::kSheetMaxSide);
    // The first page holds as many rows as fit: one more row would pass kSheetMaxSide.
    EXPECT_GT(first.height + cellHeight, engine::kSheetMaxSide);
    EXPECT_FALSE(fs::exists(dir / "long_2.png"));
}

namespace {

/// The glyph files' field values (grey PNG files) by code point, read from `folder`
/// through the manifest `rows`.
std::map<int, Image> FieldFiles(const std::vector<std::vector<std::string>>& rows)
{
    // Keyed by the code point from column 2, reading each file at column 0's path. A code point
    // listed twice keeps the last file read.
    std::map<int, Image> files;
    for (const auto& row : rows)
        files[CodePoint(row[2])] = Read(row[0]);
    return files;
}

} // namespace

// For each form, the descriptor must say it holds a signed distance field of range 2 × spread. The
// page's channels must hold each glyph file's field at its cell, inside the padding.
TEST(DistanceField, TheAtlasInEachFormSaysItHoldsFieldsAndHoldsTheFilesFieldsInItsChannels)
{
    struct Case {
        const char* form;
        const char* options;
        bool white;
        std::vector<int> channels; // alpha, red, green, blue
    } const cases[] = {
        {"txt", "--padding 1", true, {0, 4, 4, 4}},
        {"xml", "--page-ink black -j 2", false, {0, 0, 0, 0}},
        {"json", "--crop advance -j 2", true, {0, 4, 4, 4}},
    };
    // A spread of 3 grows each box by 3 on every side and is written as a distanceRange of 6.
    const int spread = 3;
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir / "list.txt", kList);
        const std::string what = std::string(c.form) + " " + c.options;
        const ExportResult r = Export("-q --pixels 20 -f IPAGothic --format png --distance-field " + std::to_string(spread)
                                      + " --manifest " + Q(dir / "m.csv") + " --atlas font --atlas-format " + c.form + " "
                                      + c.options + " -o " + Q(dir.Path().string()) + " " + Q(dir / "list.txt"));
        ASSERT_EQ(r.status, 0) << what << r.err;
        const auto manifest = ManifestRows(ReadBytes(dir / "m.csv"));
        ASSERT_EQ(manifest.size(), 8u);
        const std::map<int, Image> files = FieldFiles(manifest);
        const Descriptor d = ReadDescriptor(dir / DescriptorName(c.form), c.form);
        // JSON keeps the field's description in its own object, read as empty when absent. The
        // text and XML forms put it among the info fields.
        const DescriptorFields field = std::string(c.form) == "json" ? d.distanceField.value_or(DescriptorFields{}) : d.info;
        EXPECT_EQ(field.count("fieldType") ? field.at("fieldType") : "", "sdf") << what;
        EXPECT_EQ(field.count("distanceRange") ? field.at("distanceRange") : "", std::to_string(2 * spread)) << what;
        const char* const channelKeys[] = {"alphaChnl", "redChnl", "greenChnl", "blueChnl"};
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(d.common.at(channelKeys[k]), std::to_string(c.channels[k])) << what << " " << channelKeys[k];
        // The padding's first value, before the first comma, is taken as the padding on every
        // side.
        const int p = std::stoi(d.info.at("padding").substr(0, d.info.at("padding").find(',')));
        ASSERT_EQ(d.pages.size(), 1u) << what;
        const Image page = Read(dir / d.pages[0]);
        ASSERT_EQ(page.channels, 2) << what;
        ASSERT_EQ(d.chars.size(), manifest.size()) << what;
        for (const auto& row : manifest) {
            const int id = CodePoint(row[2]);
            const auto ch = *std::find_if(d.chars.begin(), d.chars.end(), [id](const auto& x) { return x.at("id") == id; });
            const Image& file = files.at(id);
            ASSERT_EQ(file.channels, 1) << what << " " << row[0] << file.error;
            // The box grown by the spread on every side: the file's field, at its place.
            EXPECT_EQ(file.width, std::stoi(row[5]) + 2 * spread) << what << " " << row[2];
            EXPECT_EQ(file.height, std::stoi(row[6]) + 2 * spread) << what << " " << row[2];
            EXPECT_EQ(ch.at("width"), file.width + 2 * p) << what << " " << row[2];
            EXPECT_EQ(ch.at("height"), file.height + 2 * p) << what << " " << row[2];
            // The offset moves back by both the spread and the padding, so the field's centre line
            // stays on the glyph's ink.
            EXPECT_EQ(ch.at("xoffset"), std::stoi(row[4]) - spread - p) << what << " " << row[2];
            EXPECT_EQ(ch.at("yoffset"), -spread - p) << what << " " << row[2];
            EXPECT_EQ(ch.at("xadvance"), std::stoi(row[9])) << what << " " << row[2];
            int wrong = 0;
            for (int y = 0; y < file.height; ++y) {
                for (int x = 0; x < file.width; ++x) {
                    const std::uint8_t value = file.At(x, y)[0];
                    const std::uint8_t* pixel = page.At(ch.at("x") + p + x, ch.at("y") + p + y);
                    // Channel 1, the alpha, is always the field value. Channel 0, the grey, is 255
                    // with white ink and the value itself with black ink.
                    wrong += pixel[0] != (c.white ? 255 : value) || pixel[1] != value;
                }
            }
            EXPECT_EQ(wrong, 0) << what << " " << row[2];
            // Beyond the field, the padding is the farthest outside.
            if (p > 0) {
                // The padding's top-left pixel has alpha 0: the padding counts as the farthest
                // distance outside the ink.
                EXPECT_EQ(page.At(ch.at("x"), ch.at("y"))[1], 0) << what << " " << row[2];
            }
        }
    }
}

TEST(DistanceField, CrossesTheMiddleWithinAPixelOfTheDrawnInkEdgeRisingInward)
{
    // The test face's "B" is an outline without hints: a right triangle, its right side upright.
    TempDir dir;
    const std::string font = INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf";
    // --names codepoint makes the files U+0042.png and U+0042.bmp in both folders, so the drawn
    // glyph and its field can be compared.
    const std::string common = "-q -f " + Q(font) + " --pixels 96 --chars B --names codepoint --format png --format bmp ";
    ASSERT_EQ(Export(common + "-o " + Q(dir / "drawn")).status, 0);
    const int spread = 6;
    const ExportResult r = Export(common + "--distance-field " + std::to_string(spread) + " -o " + Q(dir / "field"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Image drawn = Read(dir / "drawn/U+0042.png");
    const Image field = Read(dir / "field/U+0042.png");
    const Image bmp = Read(dir / "field/U+0042.bmp");
    ASSERT_EQ(drawn.error + field.error + bmp.error, "");
    ASSERT_EQ(field.width, drawn.width + 2 * spread);
    ASSERT_EQ(field.height, drawn.height + 2 * spread);
    // The 8-bit BMP file holds the same field, a grey a palette index.
    ASSERT_EQ(bmp.bits, 8);
    // Sampling every seventh row and fifth column, each BMP palette index must give the same grey
    // as the PNG field at that pixel.
    for (int y = 0; y < field.height; y += 7) {
        for (int x = 0; x < field.width; x += 5) {
            const int index = bmp.indices[static_cast<std::size_t>(y) * bmp.width + x];
            EXPECT_EQ(bmp.palette[static_cast<std::size_t>(index)][0], field.At(x, y)[0]) << x << "," << y;
        }
    }
    // Along rows through the glyph: where the drawn ink turns to half, the field crosses 128.
    int rowsChecked = 0;
    for (int y = drawn.height / 3; y < drawn.height * 2 / 3; y += 4) {
        // The triangle's upright side is on the right, so the last column at half ink or more
        // marks the edge in that row.
        int inkEdge = -1; // the last column of the drawn row whose ink is at least half
        for (int x = 0; x < drawn.width; ++x) {
            if (drawn.At(x, y)[1] >= 128)
                inkEdge = x;
        }
        if (inkEdge < 0)
            continue;
        ++rowsChecked;
        const int fy = y + spread;
        int crossing = -1; // the last column of the field row at or above 128
        for (int x = 0; x < field.width; ++x) {
            // Subtracting the spread turns a field column back into the drawn image's column, so
            // the two edges can be compared.
            if (field.At(x, fy)[0] >= 128)
                crossing = x - spread;
        }
        EXPECT_LE(std::abs(crossing - inkEdge), 1) << "row " << y;
        // From deep inside out past the box's edge, never rising.
        for (int x = std::max(inkEdge - spread, 0) + spread; x + 1 < field.width; ++x)
            EXPECT_GE(field.At(x, fy)[0], field.At(x + 1, fy)[0]) << "row " << y << " column " << x;
        EXPECT_EQ(field.At(field.width - 1, fy)[0], 0) << "row " << y << ": the spread from the edge is the farthest";
    }
    // The rows come from the middle third, every fourth one. More than five of them must hold ink
    // for the check to mean anything.
    EXPECT_GT(rowsChecked, 5);
}

TEST(DistanceField, IsRefusedWhereNoOutlineCanBeHadAndOutOfRange)
{
    TempDir dir;
    const std::string strike = Q(INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf");
    // At 12 pixels the test face draws "A" from its bitmap strike.
    const ExportResult refused = Export("-q -f " + strike + " --pixels 12 --chars A --distance-field 4 -o " + Q(dir / "out"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("from a bitmap strike, not an outline, and --distance-field needs outlines"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(FilesIn(dir / "out").empty());
    // Spreads of 1 and 33 are out of range, and 24-bit output, the C format and an @ face are each
    // refused with status 2. The message must name --distance-field.
    for (const char* options : {"--distance-field 1", "--distance-field 33", "--distance-field 4 --bits 24",
                                "--distance-field 4 --format c", "--distance-field 4 -f @IPAGothic"}) {
        const ExportResult r = Export(std::string("-q --chars A -o ") + Q(dir / "other") + " " + options);
        EXPECT_EQ(r.status, 2) << options;
        EXPECT_NE(r.err.find("--distance-field"), std::string::npos) << options << r.err;
    }
}
