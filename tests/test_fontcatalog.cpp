// The font catalogue on Windows, over GDI's own enumeration, in the tests' Wine prefix:
// a Japanese locale, the IPA faces installed, and "ＭＳ Ｐゴシック" substituted by
// IPAPGothic.

#include "CodePage.h"
#include "FontCatalog.h"
#include "TempDir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// INKCAST_TEST_DATA must be a string literal defined for the build, because it is joined to
// "/fonts/" at compile time.
const std::string kFonts = INKCAST_TEST_DATA "/fonts/";

// Lower-cases ASCII letters only. Bytes of multi-byte UTF-8 sequences pass unchanged, so a name
// such as "IPAゴシック" keeps its Japanese part as it is when the listed names' order is checked.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

// Reads the big-endian 32-bit value at `at`, as OpenType stores its offsets; for example, the
// bytes 00 00 01 0C read as 268. The caller must keep at + 3 inside `bytes`.
std::uint32_t Read32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16
        | static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]);
}

// Inverse of Read32: the four bytes of `v`, most significant first. For example, 0x00010000 gives
// 00 01 00 00, the collection header's version 1.0.
std::string Be32(std::uint32_t v)
{
    return std::string {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

/// Where the table record of `tag` begins in a single-face font; 0 when it has none.
std::size_t TableRecord(const std::string& font, const std::string& tag)
{
    // numTables is the big-endian 16-bit value at offset 4 of the offset table. The 16-byte table
    // records start at 12, so record i is at 12 + 16i. Returning 0 for a missing tag cannot be
    // mistaken for a record, because none begins before 12.
    const unsigned tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (unsigned i = 0; i < tables; ++i) {
        if (font.compare(12 + 16 * i, 4, tag) == 0)
            return 12 + 16 * i;
    }
    return 0;
}

/// The name of the face GDI realises for LOGFONTA's face name `face`.
std::string RealisedFace(const std::string& face)
{
    // Zero-initialised, so every field not set here asks GDI for its default. The face name stays
    // null-terminated because copy writes at most LF_FACESIZE - 1 bytes.
    LOGFONTA asked {};
    asked.lfCharSet = DEFAULT_CHARSET;
    asked.lfHeight = -32;
    face.copy(asked.lfFaceName, LF_FACESIZE - 1);
    // GetTextFaceA reports the face of whatever font is selected, so a memory device context
    // compatible with the screen is enough.
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontIndirectA(&asked);
    const HGDIOBJ old = SelectObject(dc, font);
    char realised[LF_FACESIZE] {};
    GetTextFaceA(dc, LF_FACESIZE, realised);
    // The old font goes back before DeleteObject, since a font still selected into a device
    // context cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    // GetTextFaceA gives the name in the ANSI code page; a name that does not convert comes back
    // as "".
    return AnsiToUtf8(realised).value_or("");
}

/// A font collection (.ttc) of the single-face fonts `faces`, in that order: each font's
/// tables follow the collection's header, their offsets moved to count from its start.
std::string Collection(const std::vector<std::string>& faces)
{
    // The collection header is the tag, the version and the face count, then one 32-bit offset per
    // face. headerSize is therefore 12 + 4n: 20 bytes for two faces.
    std::string header = "ttcf" + Be32(0x00010000) + Be32(static_cast<std::uint32_t>(faces.size()));
    std::string body;
    const std::size_t headerSize = header.size() + 4 * faces.size();
    // `font` is taken by value because its table offsets are rewritten in place.
    for (std::string font : faces) {
        // The offset at which this face's offset table lands in the whole collection. It stays a
        // multiple of 4 because headerSize is, and the body is padded after each face.
        const auto base = static_cast<std::uint32_t>(headerSize + body.size());
        header += Be32(base);
        const unsigned tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
        for (unsigned i = 0; i < tables; ++i) {
            // Each record holds tag, checksum, offset and length, so its offset field is 8 bytes
            // in. Adding `base` makes the offset count from the collection's start: with two faces
            // the first base is 20, so a table at 268 moves to 288.
            const std::size_t offset = 12 + 16 * i + 8;
            font.replace(offset, 4, Be32(Read32(font, offset) + base));
        }
        body += font;
        // Pads the body to a multiple of 4, for example 1001 bytes to 1004, so the next face
        // begins aligned.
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
    // `at + 1` must be checked against the end before it is dereferenced below.
    ASSERT_NE(at + 1, names.end());
    EXPECT_EQ(*(at + 1), "@IPAゴシック");
    EXPECT_EQ(std::count(names.begin(), names.end(), "IPAGothic"), 0) << "a face is listed once, under GDI's name";
    std::vector<std::string> horizontal;
    // Every "@" name must follow its horizontal name directly. The horizontal names, compared with
    // ASCII case folded, must be in order.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i][0] == '@') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(names[i - 1], names[i].substr(1));
        } else {
            horizontal.push_back(Lower(names[i]));
        }
    }
    EXPECT_TRUE(std::is_sorted(horizontal.begin(), horizontal.end()));

    // Asked by its family name in lower case, the catalogue still finds the face, which keeps
    // GDI's listed name.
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
        // Each name is looked up in a catalogue built for it alone and in the full one, so the two
        // ways of building a catalogue must agree.
        for (const FontCatalog* catalog : {&matching, &installed}) {
            const CatalogFace* face = catalog->Find(c.asked);
            EXPECT_EQ(face != nullptr, c.face != nullptr) << c.asked;
            if (face != nullptr && c.face != nullptr) {
                EXPECT_EQ(face->name, c.face) << c.asked;
            }
            // Installed agrees with Find: true exactly when some face answers.
            EXPECT_EQ(catalog->Installed(c.asked), c.face != nullptr) << c.asked;
        }
    }
}

TEST(FontCatalogWindows, TheVerticalFormOfASubstituteIsDrawnWithTheFaceItStandsFor)
{
    for (const char* asked : {"@ＭＳ Ｐゴシック", "@ipapgothic"}) {
        // LogFontFaceName gives the bytes a LOGFONTA can hold. The face GDI realises from them
        // must be a vertical one that the catalogue traces back to the face the substitute stands
        // for.
        const std::optional<std::string> face = LogFontFaceName(asked);
        ASSERT_TRUE(face) << asked;
        const std::string realised = RealisedFace(*face);
        EXPECT_TRUE(IsVerticalFaceName(realised)) << asked << " " << realised;
        const FontCatalog catalog = FontCatalog::Matching(realised);
        ASSERT_NE(catalog.Find(realised), nullptr) << asked << " " << realised;
        EXPECT_EQ(catalog.Find(realised)->name, "IPA Pゴシック") << asked << " " << realised;
    }
}

TEST(FontCatalogWindows, LogFontaHoldsNoNameItCannotHoldWhole)
{
    EXPECT_EQ(LogFontFaceName("IPAGothic"), "IPAGothic");
    EXPECT_EQ(LogFontFaceName("@IPAゴシック"), "@" + Utf8ToAnsi("IPAゴシック").value());
    EXPECT_EQ(LogFontFaceName("No Such Face €"), std::nullopt) << "the euro sign is not in code page 932";
    // lfFaceName holds LF_FACESIZE (32) bytes including the terminating null, so 32 bytes are
    // refused, with or without the "@", while 31 fit.
    EXPECT_EQ(LogFontFaceName(std::string(32, 'x')), std::nullopt);
    EXPECT_EQ(LogFontFaceName("@" + std::string(31, 'x')), std::nullopt);
    EXPECT_EQ(LogFontFaceName(std::string(31, 'x')), std::string(31, 'x'));
}

// Code page 1252 cannot hold the Japanese name GDI finds the face by: LOGFONTA gets
// another of its names.
TEST(FontCatalogCp1252, LogFontaTakesAnotherNameOfTheFaceWhereTheCodePageCannotHoldTheOneAsked)
{
    // This suite only means anything with the process in code page 1252, so it stops otherwise.
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(LogFontFaceName("IPAゴシック"), "IPAGothic");
    EXPECT_EQ(LogFontFaceName("@IPA明朝"), "@IPAMincho");
}

TEST(FontCatalogWindows, APrivateFontFileIsFoundByTheFamilyNameItGives)
{
    const std::string name = "Inkcast Cmap Test";
    // Not installed before registration, so the checks that follow show that AddPrivateFontFile
    // made it so.
    EXPECT_FALSE(FontCatalog::Matching(name).Installed(name));
    std::string error;
    const std::optional<std::string> family = AddPrivateFontFile(kFonts + "InkcastCmap.ttf", 0, error);
    ASSERT_TRUE(family) << error;
    EXPECT_EQ(*family, name);
    const FontCatalog matching = FontCatalog::Matching(*family);
    EXPECT_TRUE(matching.Installed(*family));
    EXPECT_FALSE(matching.Installed("@" + *family)) << "the face has no vertical form";
    const std::vector<std::string> listed = FontCatalog::Installed().ListedNames();
    // Registering a file does not list its face twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), *family), 1);
    EXPECT_EQ(LogFontFaceName(*family), *family);
}

TEST(FontCatalogWindows, TheIndexPicksTheFaceOfACollection)
{
    const TempDir dir;
    const std::string collection = dir / "pair.ttc";
    // A two-face collection built in memory: index 1 names the second face, "Inkcast Strike Test".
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
    // 40 bytes cut the file short before its table records end.
    WriteBytes(dir / "cut.ttf", font.substr(0, 40)); // inside its table records
    std::string stretched = font;
    const std::size_t name = TableRecord(font, "name");
    ASSERT_NE(name, 0u);
    // Bytes 12 to 15 of a table record are the table's length.
    stretched.replace(name + 12, 4, Be32(0x7FFFFFF0)); // a name table far beyond the file's end
    WriteBytes(dir / "long.ttf", stretched);
    WriteBytes(dir / "pair.ttc", Collection({font, ReadBytes(kFonts + "InkcastStrike.ttf")}));
    struct Case {
        std::string path;
        int index;
        const char* reason;
    };
    // Unreadable, truncated, overlong and missing files all give this same reason.
    const std::string notFont = "it is not a font file that can be read";
    const Case cases[] = {
        {dir / "text.ttf", 0, notFont.c_str()},
        {dir / "cut.ttf", 0, notFont.c_str()},
        {dir / "long.ttf", 0, notFont.c_str()},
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
    // Even pair.ttc, which holds this face, registered nothing, since its index was out of range.
    EXPECT_FALSE(FontCatalog::Matching("Inkcast Cmap Test").Installed("Inkcast Cmap Test")) << "no face was registered";
}

} // namespace
