// The font catalogue on Windows, over GDI's own enumeration, in the tests' Wine prefix:
// a Japanese locale, the IPA faces installed, and "ＭＳ Ｐゴシック" substituted by
// IPAPGothic.

#include "CodePage.h"
#include "FontCatalog.h"
#include "TempDir.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const std::string kFonts = INKCAST_TEST_DATA "/fonts/";

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

/// A font collection (.ttc) of the single-face fonts `faces`, in that order: each font's
/// tables follow the collection's header, their offsets moved to count from its start.
std::string Collection(const std::vector<std::string>& faces)
{
    const auto be32 = [](std::uint32_t v) {
        return std::string {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    const auto read32 = [](const std::string& b, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 | static_cast<unsigned char>(b[at + 1]) << 16
            | static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]);
    };
    std::string header = "ttcf" + be32(0x00010000) + be32(static_cast<std::uint32_t>(faces.size()));
    std::string body;
    const std::size_t headerSize = header.size() + 4 * faces.size();
    for (std::string font : faces) {
        const auto base = static_cast<std::uint32_t>(headerSize + body.size());
        header += be32(base);
        const unsigned tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
        for (unsigned i = 0; i < tables; ++i) {
            const std::size_t offset = 12 + 16 * i + 8;
            font.replace(offset, 4, be32(read32(font, offset) + base));
        }
        body += font;
        body.resize((body.size() + 3) / 4 * 4, '\0');
    }
    return header + body;
}

TEST(FontCatalogWindows, ListsEachScalableFaceUnderItsSystemNameWithItsVerticalFormAfterIt)
{
    const FontCatalog catalog = FontCatalog::Installed();
    const std::vector<std::string> names = catalog.ListedNames();
    // GDI lists the IPA faces under their Japanese names in the prefix's Japanese locale.
    const auto at = std::find(names.begin(), names.end(), "IPAゴシック");
    ASSERT_NE(at, names.end());
    ASSERT_NE(at + 1, names.end());
    EXPECT_EQ(*(at + 1), "@IPAゴシック");
    EXPECT_EQ(std::count(names.begin(), names.end(), "IPAGothic"), 0) << "a face is listed once, under GDI's name";
    std::vector<std::string> horizontal;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i][0] == '@') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(names[i - 1], names[i].substr(1));
        } else {
            horizontal.push_back(Lower(names[i]));
        }
    }
    EXPECT_TRUE(std::is_sorted(horizontal.begin(), horizontal.end()));

    const CatalogFace* face = catalog.Find("ipagothic");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name, "IPAゴシック");
    EXPECT_EQ(face->family, "IPAGothic");
    EXPECT_TRUE(face->vertical);
    // GDI enumerates the Japanese set first; the catalogue gives them in GDI's numbering.
    EXPECT_EQ(face->charsets, (std::vector<BYTE> {ANSI_CHARSET, SHIFTJIS_CHARSET}));
}

TEST(FontCatalogWindows, AFaceAnswersToEachOfItsNamesAndItsSubstitutes)
{
    struct Case {
        const char* asked;
        const char* face; // its listed name; null when nothing answers
    };
    const Case cases[] = {
        {"IPAGothic", "IPAゴシック"},
        {"ipaゴシック", "IPAゴシック"},
        {"@IPAMincho", "IPA明朝"},
        {"ＭＳ Ｐゴシック", "IPA Pゴシック"},
        {"@ＭＳ Ｐゴシック", "IPA Pゴシック"},
        {"ｉｐａｇｏｔｈｉｃ", nullptr}, // full-width letters are other letters
        {"No Such Face", nullptr},
    };
    const FontCatalog installed = FontCatalog::Installed();
    for (const Case& c : cases) {
        const FontCatalog matching = FontCatalog::Matching(c.asked);
        for (const FontCatalog* catalog : {&matching, &installed}) {
            const CatalogFace* face = catalog->Find(c.asked);
            EXPECT_EQ(face != nullptr, c.face != nullptr) << c.asked;
            if (face != nullptr && c.face != nullptr) {
                EXPECT_EQ(face->name, c.face) << c.asked;
            }
            EXPECT_EQ(catalog->Installed(c.asked), c.face != nullptr) << c.asked;
        }
    }
    // The substitute's name is the one GDI is given: it answers to it.
    EXPECT_EQ(LogFontFaceName("@ＭＳ Ｐゴシック"), "@" + Utf8ToAnsi("ＭＳ Ｐゴシック").value());
}

TEST(FontCatalogWindows, LogFontaHoldsNoNameItCannotHoldWhole)
{
    EXPECT_EQ(LogFontFaceName("IPAGothic"), "IPAGothic");
    EXPECT_EQ(LogFontFaceName("@IPAゴシック"), "@" + Utf8ToAnsi("IPAゴシック").value());
    EXPECT_EQ(LogFontFaceName("No Such Face €"), std::nullopt) << "the euro sign is not in code page 932";
    EXPECT_EQ(LogFontFaceName(std::string(32, 'x')), std::nullopt);
    EXPECT_EQ(LogFontFaceName("@" + std::string(31, 'x')), std::nullopt);
    EXPECT_EQ(LogFontFaceName(std::string(31, 'x')), std::string(31, 'x'));
}

// Code page 1252 cannot hold the Japanese name GDI finds the face by: LOGFONTA gets
// another of its names.
TEST(FontCatalogCp1252, LogFontaTakesAnotherNameOfTheFaceWhereTheCodePageCannotHoldTheOneAsked)
{
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(LogFontFaceName("IPAゴシック"), "IPAGothic");
    EXPECT_EQ(LogFontFaceName("@IPA明朝"), "@IPAMincho");
}

TEST(FontCatalogWindows, APrivateFontFileIsFoundByTheFamilyNameItGives)
{
    const std::string name = "Inkcast Cmap Test";
    EXPECT_FALSE(FontCatalog::Matching(name).Installed(name));
    std::string error;
    const std::optional<std::string> family = AddPrivateFontFile(kFonts + "InkcastCmap.ttf", 0, error);
    ASSERT_TRUE(family) << error;
    EXPECT_EQ(*family, name);
    const FontCatalog matching = FontCatalog::Matching(*family);
    EXPECT_TRUE(matching.Installed(*family));
    EXPECT_FALSE(matching.Installed("@" + *family)) << "the face has no vertical form";
    const std::vector<std::string> listed = FontCatalog::Installed().ListedNames();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), *family), 1);
    EXPECT_EQ(LogFontFaceName(*family), *family);
}

TEST(FontCatalogWindows, TheIndexPicksTheFaceOfACollection)
{
    const TempDir dir;
    const std::string collection = dir / "pair.ttc";
    WriteBytes(collection, Collection({ReadBytes(kFonts + "InkcastCmap.ttf"), ReadBytes(kFonts + "InkcastStrike.ttf")}));
    std::string error;
    const std::optional<std::string> family = AddPrivateFontFile(collection, 1, error);
    ASSERT_TRUE(family) << error;
    EXPECT_EQ(*family, "Inkcast Strike Test");
    EXPECT_TRUE(FontCatalog::Matching(*family).Installed(*family));
    // Every face of the file is registered.
    EXPECT_TRUE(FontCatalog::Matching("Inkcast Cmap Test").Installed("Inkcast Cmap Test"));
}

TEST(FontCatalogWindows, AFileWithoutTheFaceAskedForGivesTheReason)
{
    const TempDir dir;
    const std::string font = ReadBytes(kFonts + "InkcastCmap.ttf");
    WriteBytes(dir / "text.ttf", "not a font at all\n");
    WriteBytes(dir / "cut.ttf", font.substr(0, 40)); // inside its table records
    WriteBytes(dir / "pair.ttc", Collection({font, ReadBytes(kFonts + "InkcastStrike.ttf")}));
    struct Case {
        std::string path;
        int index;
        const char* reason;
    };
    const std::string notFont = "it is not a font file that can be read";
    const Case cases[] = {
        {dir / "text.ttf", 0, notFont.c_str()},
        {dir / "cut.ttf", 0, notFont.c_str()},
        {dir / "missing.ttf", 0, notFont.c_str()},
        {kFonts + "InkcastCmap.ttf", 1, "the file holds 1 face, numbered from 0"},
        {dir / "pair.ttc", 2, "the file holds 2 faces, numbered from 0"},
        {dir / "pair.ttc", -1, "the file holds 2 faces, numbered from 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AddPrivateFontFile(c.path, c.index, error), std::nullopt) << c.path << " " << c.index;
        EXPECT_EQ(error, c.reason) << c.path << " " << c.index;
    }
    EXPECT_FALSE(FontCatalog::Matching("Inkcast Cmap Test").Installed("Inkcast Cmap Test")) << "no face was registered";
}

} // namespace
