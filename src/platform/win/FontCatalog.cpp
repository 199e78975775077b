#include "FontCatalog.h"

#include "AnsiFaceName.h"
#include "LatinCase.h"

#include "CodePage.h"
#include "FontSubstitution.h"
#include "Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

namespace {

/// The character sets of a font and the languages fontconfig knows them by.
struct CharsetLanguage {
    BYTE charset;
    const char* language;
    /// Whether another territory of the language counts (ja-JP for ja), or only the
    /// language as given (zh-cn is not zh-tw).
    bool anyTerritory;
};

constexpr CharsetLanguage kCharsetLanguages[] = {
    {ANSI_CHARSET, "en", true},         {SHIFTJIS_CHARSET, "ja", true},        {HANGEUL_CHARSET, "ko", true},
    {GB2312_CHARSET, "zh-cn", false},   {CHINESEBIG5_CHARSET, "zh-tw", false},
};

} // namespace

const char* LanguageOfCharset(BYTE charset)
{
    if (charset == DEFAULT_CHARSET) { // that of the ANSI code page
        switch (GetACP()) {
        case 932: charset = SHIFTJIS_CHARSET; break;
        case 936: charset = GB2312_CHARSET; break;
        case 949: charset = HANGEUL_CHARSET; break;
        case 950: charset = CHINESEBIG5_CHARSET; break;
        default: charset = ANSI_CHARSET; break;
        }
    }
    for (const CharsetLanguage& c : kCharsetLanguages) {
        if (c.charset == charset)
            return c.language;
    }
    return nullptr;
}

namespace {

std::string String(const FcChar8* s) { return reinterpret_cast<const char*>(s); }

const FcChar8* Fc(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
using FontSetPtr = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;

/// The scalable fonts fontconfig lists, all of them or those with the family `family`.
FontSetPtr ListFonts(const std::string* family)
{
    PatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (family != nullptr)
        FcPatternAddString(pattern.get(), FC_FAMILY, Fc(*family));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_VARIABLE, nullptr),
        FcObjectSetDestroy);
    return FontSetPtr(FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
}

/// Whether the font file's GSUB table has vertical alternates (vert or vrt2).
bool SetsVerticalText(const char* file, int index)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file);
    if (blob == nullptr)
        return false;
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    bool vertical = false;
    hb_tag_t tags[64];
    unsigned start = 0;
    unsigned count = 0;
    do {
        count = std::size(tags);
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            vertical = vertical || tags[i] == HB_TAG('v', 'e', 'r', 't') || tags[i] == HB_TAG('v', 'r', 't', '2');
        start += count;
    } while (count == std::size(tags) && !vertical);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return vertical;
}

/// A family name and the language fontconfig says it is in.
struct FamilyName {
    std::string name;
    std::string language;
};

/// The family names of a font file's name table: the legacy ones (name ID 1 of the
/// Windows platform), the only ones GDI knows a font by, and the ones that group fonts
/// of several legacy families (typographic, ID 16, and WWS, ID 21).
struct TableFamilies {
    std::vector<std::string> legacy;
    std::vector<std::string> grouping;
};

/// The family names in the name table of face `index` of `file`; none for a file that
/// has no name table (a Type 1 font).
TableFamilies ReadFamiliesInNameTable(const std::string& file, unsigned index)
{
    TableFamilies families;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (blob == nullptr)
        return families;
    hb_face_t* face = hb_face_create(blob, index);
    hb_blob_t* table = hb_face_reference_table(face, HB_TAG('n', 'a', 'm', 'e'));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    const auto u16 = [&](unsigned at) {
        return static_cast<unsigned>(static_cast<unsigned char>(data[at]) << 8 | static_cast<unsigned char>(data[at + 1]));
    };
    // The header (format, count, offset of the strings), then records of 12 bytes:
    // platform, encoding, language, name ID, length and offset of the string.
    const unsigned count = length >= 6 ? u16(2) : 0;
    const unsigned strings = length >= 6 ? u16(4) : 0;
    for (unsigned i = 0; i < count && 6 + 12 * (i + 1) <= length; ++i) {
        const unsigned record = 6 + 12 * i;
        const unsigned platform = u16(record);
        const unsigned encoding = u16(record + 2);
        const unsigned nameId = u16(record + 6);
        const unsigned size = u16(record + 8);
        const unsigned offset = strings + u16(record + 10);
        const bool windows = platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10);
        const bool legacy = windows && nameId == 1;
        const bool grouping = (windows || platform == 0) && (nameId == 16 || nameId == 21);
        if ((!legacy && !grouping) || offset + size > length)
            continue;
        const std::optional<std::string> text = ConvertToUtf8(std::string_view(data + offset, size), "UTF-16BE");
        if (text && !text->empty())
            (legacy ? families.legacy : families.grouping).push_back(*text);
    }
    hb_blob_destroy(table);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return families;
}

/// FamiliesInNameTable: ReadFamiliesInNameTable, each file read once while it stays the
/// same file: a face is matched under several of its names before its first glyph, and
/// each match reads the name tables of the face's fonts, where a look at the file's
/// status costs a call where a reading costs six and the parse.
TableFamilies FamiliesInNameTable(const std::string& file, unsigned index)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return ReadFamiliesInNameTable(file, index);
    using Key = std::tuple<std::string, unsigned, dev_t, ino_t, off_t, std::int64_t, long>;
    const Key key{file, index, status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    static std::mutex mutex;
    static std::map<Key, TableFamilies> read;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = read.find(key); found != read.end())
            return found->second;
    }
    TableFamilies families = ReadFamiliesInNameTable(file, index);
    const std::lock_guard lock(mutex);
    if (read.size() >= 256)
        read.clear();
    read.emplace(key, families);
    return families;
}

std::optional<FaceFile> FileOf(FcPattern* font)
{
    FcChar8* path = nullptr;
    int index = 0;
    if (font == nullptr || FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch)
        return std::nullopt;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FaceFile{String(path), index};
}

/// The family names a font answers to, in fontconfig's order: those fontconfig lists for
/// it, but for a grouping family of its name table that is not also a legacy one. So a
/// font is known by its legacy family, and by any name the font configuration gives it.
std::vector<FamilyName> NamesOf(FcPattern* font)
{
    std::vector<FamilyName> listed;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        listed.push_back({String(family), FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch ? String(lang) : ""});
    }
    const std::optional<FaceFile> file = FileOf(font);
    if (!file)
        return listed;
    // The face in the file: fontconfig numbers a variable font's named instances above
    // the low 16 bits.
    const TableFamilies table = FamiliesInNameTable(file->path, static_cast<unsigned>(file->index) & 0xFFFFu);
    const auto among = [](const std::vector<std::string>& names, const std::string& name) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
    };
    std::vector<FamilyName> names;
    for (const FamilyName& n : listed) {
        if (among(table.legacy, n.name) || !among(table.grouping, n.name))
            names.push_back(n);
    }
    return names.empty() ? listed : names;
}

/// The name a font's face is gathered under: the first it answers to; empty when it has none.
std::string FaceKey(const std::vector<FamilyName>& names)
{
    return names.empty() ? std::string() : names.front().name;
}

/// Whether `font` comes from a file of this process's own (AddPrivateFontFile).
bool IsPrivate(FcPattern* font)
{
    const std::optional<FaceFile> file = FileOf(font);
    const FcFontSet* privateFonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; file && privateFonts != nullptr && i < privateFonts->nfont; ++i) {
        const std::optional<FaceFile> other = FileOf(privateFonts->fonts[i]);
        if (other && other->path == file->path && other->index == file->index)
            return true;
    }
    return false;
}

/// A number of a font's pattern, whole or not; `otherwise` when it has none.
double NumberOf(FcPattern* font, const char* object, double otherwise)
{
    FcValue value;
    if (FcPatternGet(font, object, 0, &value) != FcResultMatch)
        return otherwise;
    return value.type == FcTypeInteger ? value.u.i : value.type == FcTypeDouble ? value.u.d : otherwise;
}

/// A font as the catalog takes it: fontconfig's pattern and the names it answers to.
struct NamedFont {
    FcPattern* font;
    std::vector<FamilyName> names;
};

/// What one face gathers over its fonts.
struct Gathered {
    std::vector<FamilyName> names;
    bool vertical = false;
    std::vector<BYTE> charsets;
    std::vector<FaceFont> fonts;
};

void Gather(const NamedFont& named, bool verticalForms, Gathered& face)
{
    FcPattern* font = named.font;
    for (const FamilyName& n : named.names) {
        if (std::none_of(face.names.begin(), face.names.end(), [&](const FamilyName& m) { return m.name == n.name; }))
            face.names.push_back(n);
    }
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch) {
        for (const CharsetLanguage& c : kCharsetLanguages) {
            const FcLangResult has = FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(c.language));
            const bool covered = has == FcLangEqual || (c.anyTerritory && has == FcLangDifferentTerritory);
            if (covered && std::find(face.charsets.begin(), face.charsets.end(), c.charset) == face.charsets.end())
                face.charsets.push_back(c.charset);
        }
    }
    const std::optional<FaceFile> file = FileOf(font);
    // One font of a face with vertical alternates is enough; the others need not be opened.
    if (verticalForms && !face.vertical && file)
        face.vertical = SetsVerticalText(file->path.c_str(), file->index);
    // A variable font's whole design space is no font to draw: its default and named
    // instances are listed each on its own.
    FcBool variable = FcFalse;
    if (file && !(FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)) {
        FaceFont style;
        style.file = *file;
        style.weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(NumberOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR))));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        style.italic = slant != FC_SLANT_ROMAN;
        style.width = static_cast<int>(std::lround(NumberOf(font, FC_WIDTH, FC_WIDTH_NORMAL)));
        style.isPrivate = IsPrivate(font);
        face.fonts.push_back(style);
    }
}

/// The faces of `fonts`, each font belonging to the face of its key, in the order given;
/// with `verticalForms`, whether each sets vertical text, which opens a file of each face.
std::vector<CatalogFace> FacesOf(const std::vector<NamedFont>& fonts, bool verticalForms)
{
    std::map<std::string, Gathered> byFamily;
    for (const NamedFont& font : fonts) {
        const std::string family = FaceKey(font.names);
        if (!family.empty())
            Gather(font, verticalForms, byFamily[family]);
    }
    std::vector<CatalogFace> faces;
    for (auto& [family, gathered] : byFamily) {
        CatalogFace face;
        face.family = family;
        // Japanese first, then English, then the rest in fontconfig's order: the order in
        // which a name is chosen for LOGFONTA.
        auto rank = [](const FamilyName& n) { return n.language == "ja" ? 0 : n.language == "en" ? 1 : 2; };
        std::stable_sort(gathered.names.begin(), gathered.names.end(),
                         [&](const FamilyName& a, const FamilyName& b) { return rank(a) < rank(b); });
        for (const FamilyName& n : gathered.names)
            face.names.push_back(n.name);
        const bool japanese = !gathered.names.empty() && gathered.names.front().language == "ja";
        face.name = japanese ? gathered.names.front().name : family;
        face.vertical = gathered.vertical;
        face.charsets = std::move(gathered.charsets);
        std::sort(face.charsets.begin(), face.charsets.end());
        if (face.charsets.empty())
            face.charsets.push_back(ANSI_CHARSET);
        face.ansiName = FittingAnsiName(face.names, "");
        face.fonts = std::move(gathered.fonts);
        faces.push_back(std::move(face));
    }
    std::sort(faces.begin(), faces.end(), [](const CatalogFace& a, const CatalogFace& b) { return NameBefore(a.name, b.name); });
    return faces;
}

/// The fonts of `fonts` with the names each answers to, those that answer to none left out.
std::vector<NamedFont> Named(const FcFontSet* fonts)
{
    std::vector<NamedFont> named;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        std::vector<FamilyName> names = NamesOf(fonts->fonts[i]);
        if (!names.empty())
            named.push_back({fonts->fonts[i], std::move(names)});
    }
    return named;
}

/// A pattern for the style of a font request.
PatternPtr StylePattern(int weight, bool italic, double pixelSize)
{
    PatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight == 0 ? 400 : weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    return pattern;
}

/// The font of `face` that GDI draws for the style: among the face's private fonts where
/// it has any, one whose italic matches where there is one, then the weight nearest, then
/// the width nearest normal; the first listed of equals.
std::optional<FaceFile> StyleFileOf(const CatalogFace& face, int weight, bool italic)
{
    const int asked = weight == 0 ? 400 : weight;
    const bool anyPrivate = std::any_of(face.fonts.begin(), face.fonts.end(), [](const FaceFont& f) { return f.isPrivate; });
    const auto distance = [&](const FaceFont& f) {
        return std::tuple(f.italic != italic, std::abs(f.weight - asked), std::abs(f.width - FC_WIDTH_NORMAL));
    };
    const FaceFont* chosen = nullptr;
    for (const FaceFont& font : face.fonts) {
        if ((font.isPrivate || !anyPrivate) && (chosen == nullptr || distance(font) < distance(*chosen)))
            chosen = &font;
    }
    return chosen != nullptr ? std::optional<FaceFile>(chosen->file) : std::nullopt;
}

/// The face fontconfig chooses for a name that no installed face has, with the language
/// of `charset` to choose by.
std::optional<FaceFile> FallbackFileOf(const std::string& family, int weight, bool italic, BYTE charset, double pixelSize)
{
    PatternPtr pattern = StylePattern(weight, italic, pixelSize);
    FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family));
    if (const char* lang = LanguageOfCharset(charset))
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
    return FileOf(match.get());
}

} // namespace

FontCatalog FontCatalog::Installed()
{
    FontCatalog catalog;
    const FontSetPtr fonts = ListFonts(nullptr);
    catalog.faces_ = FacesOf(Named(fonts.get()), true);
    return catalog;
}

namespace {

/// Matching's answers, each kept while fontconfig's configuration and its private fonts
/// are those it was read under: a face name is resolved several times over before a
/// font draws (its check, LOGFONTA's name, the realisation of each font made of it).
class MatchingCache {
public:
    std::optional<FontCatalog> Find(const std::string& name)
    {
        const std::lock_guard lock(mutex_);
        if (!Current())
            return std::nullopt;
        const auto found = catalogs_.find(name);
        return found != catalogs_.end() ? std::optional<FontCatalog>(found->second) : std::nullopt;
    }

    void Keep(const std::string& name, const FontCatalog& catalog)
    {
        const std::lock_guard lock(mutex_);
        if (!Current()) {
            catalogs_.clear();
            if (config_ != nullptr)
                FcConfigDestroy(config_);
            // Held, so that no later configuration can come to the same address.
            config_ = FcConfigReference(nullptr);
            privateFonts_ = PrivateFonts();
        }
        if (catalogs_.size() >= 64)
            catalogs_.clear();
        catalogs_.insert_or_assign(name, catalog);
    }

private:
    static int PrivateFonts()
    {
        const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
        return fonts != nullptr ? fonts->nfont : 0;
    }

    bool Current() const { return config_ != nullptr && config_ == FcConfigGetCurrent() && privateFonts_ == PrivateFonts(); }

    std::mutex mutex_;
    FcConfig* config_ = nullptr;
    int privateFonts_ = 0;
    std::map<std::string, FontCatalog> catalogs_;
};

MatchingCache& Cache()
{
    static MatchingCache cache;
    return cache;
}

} // namespace

FontCatalog FontCatalog::Matching(std::string_view name)
{
    const std::string key(name);
    if (std::optional<FontCatalog> kept = Cache().Find(key))
        return std::move(*kept);
    const FontCatalog catalog = Read(name);
    Cache().Keep(key, catalog);
    return catalog;
}

FontCatalog FontCatalog::Read(std::string_view name)
{
    const std::string plain(HorizontalFaceName(name));
    const std::string substitute = SubstituteFaceName(plain);
    // The faces of the fonts that answer to the name, then every font of each: all of a
    // face's fonts carry its family name among those fontconfig lists.
    std::vector<std::string> families;
    for (const std::string& asked : {plain, substitute}) {
        const FontSetPtr fonts = ListFonts(&asked);
        for (const NamedFont& font : Named(fonts.get())) {
            const bool answers = std::any_of(font.names.begin(), font.names.end(),
                                             [&](const FamilyName& n) { return SameName(n.name, asked); });
            const std::string family = FaceKey(font.names);
            if (answers && std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
        }
    }
    std::vector<FontSetPtr> sets;
    std::vector<NamedFont> fonts;
    for (const std::string& family : families) {
        sets.push_back(ListFonts(&family));
        for (NamedFont& font : Named(sets.back().get())) {
            if (FaceKey(font.names) == family)
                fonts.push_back(std::move(font));
        }
    }
    FontCatalog catalog;
    catalog.faces_ = FacesOf(fonts, IsVerticalFaceName(name));
    return catalog;
}

std::vector<std::string> FontCatalog::ListedNames() const
{
    std::vector<std::string> names;
    for (const CatalogFace& face : faces_) {
        if (face.ansiName.empty())
            continue;
        names.push_back(face.name);
        if (face.vertical && !FittingAnsiName(face.names, "@").empty())
            names.push_back("@" + face.name);
    }
    return names;
}

const CatalogFace* FontCatalog::Find(std::string_view name) const
{
    const bool vertical = IsVerticalFaceName(name);
    const std::string plain(HorizontalFaceName(name));
    for (const std::string& candidate : {plain, SubstituteFaceName(plain)}) {
        for (const CatalogFace& face : faces_) {
            const bool named = std::any_of(face.names.begin(), face.names.end(),
                                           [&](const std::string& n) { return SameName(n, candidate); });
            if (named)
                return (!vertical || face.vertical) ? &face : nullptr;
        }
    }
    return nullptr;
}

bool FontCatalog::Installed(std::string_view name) const
{
    const std::string_view plain = HorizontalFaceName(name);
    return Find(name) != nullptr || SubstituteFaceName(plain) != plain;
}

std::optional<std::string> LogFontFaceName(std::string_view name)
{
    const std::string_view prefix = IsVerticalFaceName(name) ? "@" : "";
    const std::string_view plain = HorizontalFaceName(name);
    std::vector<std::string> names;
    // A Windows face name is kept as the program asked for it, where the code page can
    // hold it; the stand-in finds its substitute when the font is realised.
    if (SubstituteFaceName(plain) != plain)
        names.emplace_back(plain);
    const FontCatalog catalog = FontCatalog::Matching(plain);
    if (const CatalogFace* face = catalog.Find(plain))
        names.insert(names.end(), face->names.begin(), face->names.end());
    if (names.empty())
        names.emplace_back(plain);
    const std::string ansi = FittingAnsiName(names, prefix);
    if (ansi.empty())
        return std::nullopt;
    return std::string(prefix) + ansi;
}

std::optional<std::string> AddPrivateFontFile(const std::string& path, int index, std::string& error)
{
    int count = 0;
    PatternPtr face(FcFreeTypeQuery(Fc(path), static_cast<unsigned>(index), nullptr, &count), FcPatternDestroy);
    if (!face) {
        // A face that is not there tells no count: the first face tells how many there are.
        if (index != 0) {
            if (FcPattern* first = FcFreeTypeQuery(Fc(path), 0, nullptr, &count))
                FcPatternDestroy(first);
        }
        error = count > 0 && index >= count
            ? "the file holds " + std::to_string(count) + (count == 1 ? " face" : " faces") + ", numbered from 0"
            : "it is not a font file that can be read";
        return std::nullopt;
    }
    const std::string family = FaceKey(NamesOf(face.get()));
    if (family.empty() || !FcConfigAppFontAddFile(nullptr, Fc(path))) {
        error = "its face has no family name";
        return std::nullopt;
    }
    return family;
}

std::optional<FaceFile> ResolveFaceFile(std::string_view name, int weight, bool italic, BYTE charset, double pixelSize)
{
    const FontCatalog catalog = FontCatalog::Matching(name);
    if (const CatalogFace* face = catalog.Find(name))
        return StyleFileOf(*face, weight, italic);
    return FallbackFileOf(SubstituteFaceName(name), weight, italic, charset, pixelSize);
}
