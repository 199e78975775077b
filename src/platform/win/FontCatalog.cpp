#include "FontCatalog.h"

#include "FontSubstitution.h"
#include "Graphics.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <memory>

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

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b)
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

/// What one face gathers over its fonts.
struct Gathered {
    std::string japaneseName;
    std::vector<std::string> names;
    bool vertical = false;
    bool checkedVertical = false;
    std::vector<BYTE> charsets;
};

void Gather(FcPattern* font, Gathered& face)
{
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        const std::string name = String(family);
        if (face.japaneseName.empty() && FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch
            && String(lang) == "ja")
            face.japaneseName = name;
        if (std::find(face.names.begin(), face.names.end(), name) == face.names.end())
            face.names.push_back(name);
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
    if (!face.vertical && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        face.vertical = SetsVerticalText(reinterpret_cast<const char*>(file), index);
    }
}

} // namespace

FontCatalog FontCatalog::Installed()
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                   FcFontSetDestroy);
    // Fonts belong to the face of their first family name.
    std::map<std::string, Gathered> byFamily;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            Gather(fonts->fonts[i], byFamily[String(family)]);
    }

    FontCatalog catalog;
    for (auto& [family, gathered] : byFamily) {
        CatalogFace face;
        face.name = gathered.japaneseName.empty() ? family : gathered.japaneseName;
        face.family = family;
        face.names = std::move(gathered.names);
        face.vertical = gathered.vertical;
        face.charsets = std::move(gathered.charsets);
        std::sort(face.charsets.begin(), face.charsets.end());
        if (face.charsets.empty())
            face.charsets.push_back(ANSI_CHARSET);
        catalog.faces_.push_back(std::move(face));
    }
    std::sort(catalog.faces_.begin(), catalog.faces_.end(),
              [](const CatalogFace& a, const CatalogFace& b) { return NameBefore(a.name, b.name); });
    return catalog;
}

std::vector<std::string> FontCatalog::ListedNames() const
{
    std::vector<std::string> names;
    for (const CatalogFace& face : faces_) {
        names.push_back(face.name);
        if (face.vertical)
            names.push_back("@" + face.name);
    }
    return names;
}

const CatalogFace* FontCatalog::Find(const std::string& name) const
{
    const bool vertical = !name.empty() && name[0] == '@';
    const std::string plain = vertical ? name.substr(1) : name;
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

bool FontCatalog::Installed(const std::string& name) const
{
    const std::string plain = (!name.empty() && name[0] == '@') ? name.substr(1) : name;
    return Find(name) != nullptr || SubstituteFaceName(plain) != plain;
}
