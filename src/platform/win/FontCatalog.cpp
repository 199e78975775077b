#include "FontCatalog.h"

#include "CodePage.h"
#include "FontSubstitution.h"
#include "Gdi.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <memory>
#include <mutex>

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

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool NameBefore(const std::string& a, const std::string& b)
{
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
    if (mismatch.first == a.end() || mismatch.second == b.end())
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    const auto x = static_cast<unsigned char>(AsciiLower(*mismatch.first));
    const auto y = static_cast<unsigned char>(AsciiLower(*mismatch.second));
    return x < y;
}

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
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_STYLE, nullptr),
        FcObjectSetDestroy);
    return FontSetPtr(FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
}

/// The first family name of a font; empty when it has none.
std::string FirstFamily(FcPattern* font)
{
    FcChar8* family = nullptr;
    return FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch ? String(family) : std::string();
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

/// What one face gathers over its fonts.
struct Gathered {
    std::vector<FamilyName> names;
    bool vertical = false;
    std::vector<BYTE> charsets;
};

void Gather(FcPattern* font, bool verticalForms, Gathered& face)
{
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        const std::string name = String(family);
        const std::string language = FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch ? String(lang) : "";
        if (std::none_of(face.names.begin(), face.names.end(), [&](const FamilyName& n) { return n.name == name; }))
            face.names.push_back({name, language});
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
    // One font of a face with vertical alternates is enough; the others need not be opened.
    FcChar8* file = nullptr;
    int index = 0;
    if (verticalForms && !face.vertical && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        face.vertical = SetsVerticalText(reinterpret_cast<const char*>(file), index);
    }
}

/// The first of `names` (in order) that converts to the ANSI code page and fits
/// LOGFONTA after `prefix`; empty when none does.
std::string FittingAnsiName(const std::vector<std::string>& names, std::string_view prefix)
{
    for (const std::string& name : names) {
        const std::optional<std::string> ansi = Utf8ToAnsi(name);
        if (ansi && !ansi->empty() && prefix.size() + ansi->size() < static_cast<std::size_t>(LF_FACESIZE))
            return *ansi;
    }
    return {};
}

/// The faces of the fonts in `fonts`, each font belonging to the face of its first
/// family name; with `verticalForms`, whether each sets vertical text, which opens a file
/// of each face.
std::vector<CatalogFace> FacesOf(const FcFontSet* fonts, bool verticalForms)
{
    std::map<std::string, Gathered> byFamily;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        const std::string family = FirstFamily(fonts->fonts[i]);
        if (!family.empty())
            Gather(fonts->fonts[i], verticalForms, byFamily[family]);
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
        faces.push_back(std::move(face));
    }
    std::sort(faces.begin(), faces.end(), [](const CatalogFace& a, const CatalogFace& b) { return NameBefore(a.name, b.name); });
    return faces;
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

std::optional<FaceFile> FileOf(FcPattern* font)
{
    FcChar8* path = nullptr;
    int index = 0;
    if (font == nullptr || FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch)
        return std::nullopt;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FaceFile{String(path), index};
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

/// The font of `face` nearest the style: chosen among the face's own fonts only, and
/// among its private ones where it has any.
std::optional<FaceFile> StyleFileOf(const CatalogFace& face, int weight, bool italic, double pixelSize)
{
    FontSetPtr listed = ListFonts(&face.family);
    std::vector<FcPattern*> candidates;
    for (int i = 0; listed && i < listed->nfont; ++i) {
        if (FirstFamily(listed->fonts[i]) == face.family)
            candidates.push_back(listed->fonts[i]);
    }
    if (std::any_of(candidates.begin(), candidates.end(), IsPrivate))
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [](FcPattern* f) { return !IsPrivate(f); }),
                         candidates.end());
    FontSetPtr own(FcFontSetCreate(), FcFontSetDestroy);
    for (FcPattern* font : candidates) {
        FcPatternReference(font);
        FcFontSetAdd(own.get(), font);
    }
    if (own->nfont == 0)
        return std::nullopt;
    PatternPtr pattern = StylePattern(weight, italic, pixelSize);
    FcDefaultSubstitute(pattern.get());
    FcFontSet* sets[] = {own.get()};
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontSetMatch(nullptr, sets, 1, pattern.get(), &result), FcPatternDestroy);
    return FileOf(match.get());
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
    catalog.faces_ = FacesOf(ListFonts(nullptr).get(), true);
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
    // The fonts that carry the name among their family names, then every font of each
    // face they belong to, so that the faces are whole.
    std::vector<std::string> families;
    for (const std::string& asked : {plain, substitute}) {
        FontSetPtr fonts = ListFonts(&asked);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            const std::string family = FirstFamily(fonts->fonts[i]);
            if (!family.empty() && std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
        }
    }
    FontSetPtr all(FcFontSetCreate(), FcFontSetDestroy);
    for (const std::string& family : families) {
        FontSetPtr fonts = ListFonts(&family);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcPatternReference(fonts->fonts[i]);
            FcFontSetAdd(all.get(), fonts->fonts[i]);
        }
    }
    FontCatalog catalog;
    catalog.faces_ = FacesOf(all.get(), IsVerticalFaceName(name));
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

bool IsVerticalFaceName(std::string_view name)
{
    return !name.empty() && name.front() == '@';
}

std::string_view HorizontalFaceName(std::string_view name)
{
    return IsVerticalFaceName(name) ? name.substr(1) : name;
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
    const std::string family = FirstFamily(face.get());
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
        return StyleFileOf(*face, weight, italic, pixelSize);
    return FallbackFileOf(SubstituteFaceName(name), weight, italic, charset, pixelSize);
}
