#include "FontCatalog.h"

#include "AnsiFaceName.h"
#include "LatinCase.h"

#include "CodePage.h"
#include "InputFile.h"
#include "windows/Win32.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using platform::win32::Utf16Of;
using platform::win32::Utf8Of;

namespace {

/// A memory device context of the screen's kind, for enumerating and realising fonts.
class MemoryDc {
public:
    MemoryDc() : dc_(::CreateCompatibleDC(nullptr)) {}
    ~MemoryDc()
    {
        if (dc_ != nullptr)
            ::DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

/// A face name as EnumFontFamiliesExW lists it and the character sets it gives for it,
/// in the order given.
struct Listing {
    std::wstring face;
    std::vector<BYTE> charsets;
};

int CALLBACK CollectListing(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data)
{
    // Raster faces are told by their type, vector faces by having no outline of either
    // kind: OpenType fonts of PostScript outlines come without TRUETYPE_FONTTYPE, with
    // NTM_PS_OPENTYPE in the extended metrics GDI gives for every enumerated face of a
    // screen context.
    if (type & RASTER_FONTTYPE)
        return 1;
    if (!(type & TRUETYPE_FONTTYPE)
        && !(reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics)->ntmTm.ntmFlags & (NTM_PS_OPENTYPE | NTM_TT_OPENTYPE)))
        return 1;
    auto& listings = *reinterpret_cast<std::vector<Listing>*>(data);
    const std::wstring face = font->lfFaceName;
    auto listed = std::find_if(listings.begin(), listings.end(), [&](const Listing& l) { return l.face == face; });
    if (listed == listings.end())
        listed = listings.insert(listings.end(), Listing{face, {}});
    if (std::find(listed->charsets.begin(), listed->charsets.end(), font->lfCharSet) == listed->charsets.end())
        listed->charsets.push_back(font->lfCharSet);
    return 1;
}

/// The scalable faces EnumFontFamiliesExW lists for DEFAULT_CHARSET under `face`, or
/// every one when `face` is empty.
std::vector<Listing> Enumerate(HDC dc, std::wstring_view face)
{
    std::vector<Listing> listings;
    if (face.size() >= LF_FACESIZE)
        return listings;
    LOGFONTW asked {};
    asked.lfCharSet = DEFAULT_CHARSET;
    std::copy(face.begin(), face.end(), asked.lfFaceName);
    ::EnumFontFamiliesExW(dc, &asked, CollectListing, reinterpret_cast<LPARAM>(&listings), 0);
    return listings;
}

/// Whether EnumFontFamiliesExW lists a scalable face under `face`.
bool Listed(HDC dc, std::wstring_view face)
{
    return !face.empty() && !Enumerate(dc, face).empty();
}

/// The face name GDI draws `face` (without "@") with, by the system's FontSubstitutes
/// table; nothing when the table does not name it. An entry for one character set
/// ("Arial,0") is GDI's for that set alone and is not taken.
std::optional<std::wstring> SubstituteOf(const std::wstring& face)
{
    if (face.empty())
        return std::nullopt;
    wchar_t value[256] {};
    DWORD size = sizeof value - sizeof(wchar_t);
    const LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                                          face.c_str(), RRF_RT_REG_SZ, nullptr, value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring substitute(value);
    // The value may name a character set of its own after a comma.
    substitute = substitute.substr(0, substitute.find(L','));
    if (substitute.empty())
        return std::nullopt;
    return substitute;
}

/// A legacy family name of a name table and the language it is in (a Windows LCID).
struct FamilyName {
    std::string name;
    unsigned language;
};

unsigned Be16(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}

std::uint32_t Be32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Be16(bytes, at)) << 16 | Be16(bytes, at + 2);
}

constexpr unsigned kUsEnglish = 0x0409;

/// The legacy family names (name ID 1 of the Windows platform, in UTF-16) of a name
/// table, in the table's order, each once.
std::vector<FamilyName> LegacyFamilies(std::string_view table)
{
    std::vector<FamilyName> families;
    // The header (format, count, offset of the strings), then records of 12 bytes:
    // platform, encoding, language, name ID, length and offset of the string.
    if (table.size() < 6)
        return families;
    const unsigned count = Be16(table, 2);
    const std::size_t strings = Be16(table, 4);
    for (unsigned i = 0; i < count && 6 + 12 * (i + 1) <= table.size(); ++i) {
        const std::size_t record = 6 + 12 * i;
        const unsigned encoding = Be16(table, record + 2);
        const bool windows = Be16(table, record) == 3 && (encoding == 0 || encoding == 1 || encoding == 10);
        const std::size_t size = Be16(table, record + 8);
        const std::size_t offset = strings + Be16(table, record + 10);
        if (!windows || Be16(table, record + 6) != 1 || offset + size > table.size())
            continue;
        const std::optional<std::string> name = ConvertToUtf8(table.substr(offset, size), "UTF-16BE");
        const auto known = [&](const FamilyName& f) { return f.name == *name; };
        if (name && !name->empty() && std::none_of(families.begin(), families.end(), known))
            families.push_back({*name, Be16(table, record + 4)});
    }
    return families;
}

/// The name table of the face GDI realises under `face`; empty when it has none.
std::string NameTableOf(HDC dc, const std::wstring& face)
{
    LOGFONTW asked {};
    asked.lfCharSet = DEFAULT_CHARSET;
    face.copy(asked.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = ::CreateFontIndirectW(&asked);
    if (font == nullptr)
        return {};
    const HGDIOBJ old = ::SelectObject(dc, font);
    constexpr DWORD kName = 'n' | 'a' << 8 | 'm' << 16 | 'e' << 24;
    std::string table;
    const DWORD size = ::GetFontData(dc, kName, 0, nullptr, 0);
    if (size != GDI_ERROR && size > 0) {
        table.resize(size);
        if (::GetFontData(dc, kName, 0, table.data(), size) != size)
            table.clear();
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    return table;
}

/// The face `listed` of the enumeration `all`, with the legacy family names `families`
/// of its name table.
CatalogFace FaceOf(const Listing& listed, const std::vector<Listing>& all, const std::vector<FamilyName>& families)
{
    CatalogFace face;
    face.name = Utf8Of(listed.face);
    face.names.push_back(face.name);
    for (const FamilyName& f : families) {
        if (std::find(face.names.begin(), face.names.end(), f.name) == face.names.end())
            face.names.push_back(f.name);
    }
    const auto english = std::find_if(families.begin(), families.end(), [](const FamilyName& f) { return f.language == kUsEnglish; });
    face.family = english != families.end() ? english->name : face.name;
    const std::wstring vertical = L"@" + listed.face;
    face.vertical = std::any_of(all.begin(), all.end(), [&](const Listing& l) { return l.face == vertical; });
    face.charsets = listed.charsets;
    std::sort(face.charsets.begin(), face.charsets.end());
    face.ansiName = FittingAnsiName(face.names, "");
    return face;
}

bool IsVertical(const Listing& listed) { return !listed.face.empty() && listed.face.front() == L'@'; }

} // namespace

FontCatalog FontCatalog::Of(std::vector<CatalogFace> faces)
{
    std::sort(faces.begin(), faces.end(), [](const CatalogFace& a, const CatalogFace& b) { return NameBefore(a.name, b.name); });
    FontCatalog catalog;
    catalog.faces_ = std::move(faces);
    return catalog;
}

FontCatalog FontCatalog::Installed()
{
    const MemoryDc dc;
    const std::vector<Listing> all = Enumerate(dc.Get(), L"");
    std::vector<CatalogFace> faces;
    for (const Listing& listed : all) {
        if (!IsVertical(listed))
            faces.push_back(FaceOf(listed, all, LegacyFamilies(NameTableOf(dc.Get(), listed.face))));
    }
    return Of(std::move(faces));
}

FontCatalog FontCatalog::Matching(std::string_view name)
{
    const MemoryDc dc;
    const std::wstring plain = Utf16Of(HorizontalFaceName(name));
    std::vector<std::wstring> asked {plain};
    if (std::optional<std::wstring> substitute = SubstituteOf(plain))
        asked.push_back(*substitute);
    std::vector<Listing> all;
    std::vector<CatalogFace> faces;
    for (const std::wstring& candidate : asked) {
        const std::vector<Listing> answering = Enumerate(dc.Get(), candidate);
        const auto horizontal = std::find_if(answering.begin(), answering.end(), [](const Listing& l) { return !IsVertical(l); });
        if (horizontal == answering.end())
            continue;
        if (all.empty())
            all = Enumerate(dc.Get(), L"");
        // GDI lists the face under one of the names of its name table, whichever
        // name it was found by.
        const std::vector<FamilyName> families = LegacyFamilies(NameTableOf(dc.Get(), candidate));
        const std::string asName = Utf8Of(candidate);
        const auto isName = [&](const Listing& l) {
            const std::string listed = Utf8Of(l.face);
            return !IsVertical(l)
                && (SameName(listed, asName)
                    || std::any_of(families.begin(), families.end(), [&](const FamilyName& f) { return SameName(f.name, listed); }));
        };
        const auto listed = std::find_if(all.begin(), all.end(), isName);
        CatalogFace face = listed != all.end() ? FaceOf(*listed, all, families) : FaceOf(*horizontal, all, families);
        const auto same = [&](const CatalogFace& f) { return f.name == face.name; };
        if (std::none_of(faces.begin(), faces.end(), same))
            faces.push_back(std::move(face));
    }
    return Of(std::move(faces));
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
    std::vector<std::string> candidates {plain};
    if (std::optional<std::wstring> substitute = SubstituteOf(Utf16Of(plain)))
        candidates.push_back(Utf8Of(*substitute));
    for (const std::string& candidate : candidates) {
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
    return Find(name) != nullptr || SubstituteOf(Utf16Of(HorizontalFaceName(name))).has_value();
}

std::optional<std::string> LogFontFaceName(std::string_view name)
{
    const std::string_view prefix = IsVerticalFaceName(name) ? "@" : "";
    std::string plain(HorizontalFaceName(name));
    // GDI draws a substitute with the face the table names, but Wine's GDI does so only
    // for the horizontal form: the vertical form of a substitute that names no face of
    // its own is given the face it stands for.
    if (!prefix.empty()) {
        const MemoryDc dc;
        const std::wstring wide = Utf16Of(plain);
        if (!Listed(dc.Get(), wide)) {
            if (const std::optional<std::wstring> substitute = SubstituteOf(wide))
                plain = Utf8Of(*substitute);
        }
    }
    std::string ansi = FittingAnsiName({plain}, prefix);
    if (ansi.empty()) {
        const FontCatalog catalog = FontCatalog::Matching(plain);
        if (const CatalogFace* face = catalog.Find(plain))
            ansi = FittingAnsiName(face->names, prefix);
    }
    if (ansi.empty())
        return std::nullopt;
    return std::string(prefix) + ansi;
}

namespace {

/// `size` bytes of `file` from `offset`; nothing when the file ends before them.
std::optional<std::string> ReadAt(platform::InputFile& file, std::uint32_t offset, std::size_t size)
{
    // Sizes come from the file itself: none is taken beyond its end.
    const std::optional<std::int64_t> end = file.RegularSize();
    if (!end || static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(size) > *end || !file.Seek(offset))
        return std::nullopt;
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::ptrdiff_t read = file.Read(bytes.data() + got, size - got);
        if (read <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(read);
    }
    return bytes;
}

/// The name table of face `index` of the font file at `path`. Nothing, with `error`
/// set, when the file is no font that can be read or holds no such face; empty when the
/// face has no name table.
std::optional<std::string> FileNameTable(const std::string& path, int index, std::string& error)
{
    const std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path);
    const std::string notFont = "it is not a font file that can be read";
    std::optional<std::string> header = file ? ReadAt(*file, 0, 12) : std::nullopt;
    if (!header) {
        error = notFont;
        return std::nullopt;
    }
    // A collection: its tag, version, the number of its faces and where each begins;
    // else a single face, which begins at the start.
    const std::uint32_t tag = Be32(*header, 0);
    const bool collection = tag == 0x74746366; // "ttcf"
    const bool single = tag == 0x00010000 || tag == 0x4F54544F || tag == 0x74727565; // TrueType, "OTTO", "true"
    if (!collection && !single) {
        error = notFont;
        return std::nullopt;
    }
    const std::uint32_t faces = collection ? Be32(*header, 8) : 1;
    if (index < 0 || static_cast<std::uint32_t>(index) >= faces) {
        error = "the file holds " + std::to_string(faces) + (faces == 1 ? " face" : " faces") + ", numbered from 0";
        return std::nullopt;
    }
    std::uint32_t start = 0;
    if (collection) {
        const std::optional<std::string> at = ReadAt(*file, 12 + 4 * static_cast<std::uint32_t>(index), 4);
        if (!at) {
            error = notFont;
            return std::nullopt;
        }
        start = Be32(*at, 0);
    }
    // The face's offset table: its version, the number of its tables, then a record of
    // 16 bytes for each: tag, checksum, offset from the file's start, length.
    const std::optional<std::string> offsets = ReadAt(*file, start, 12);
    const std::optional<std::string> records = offsets ? ReadAt(*file, start + 12, 16 * std::size_t {Be16(*offsets, 4)}) : std::nullopt;
    if (!records) {
        error = notFont;
        return std::nullopt;
    }
    for (std::size_t at = 0; at < records->size(); at += 16) {
        if (Be32(*records, at) != 0x6E616D65) // "name"
            continue;
        const std::optional<std::string> table = ReadAt(*file, Be32(*records, at + 8), Be32(*records, at + 12));
        if (!table)
            error = notFont;
        return table;
    }
    return std::string();
}

} // namespace

std::optional<std::string> AddPrivateFontFile(const std::string& path, int index, std::string& error)
{
    const std::optional<std::string> table = FileNameTable(path, index, error);
    if (!table)
        return std::nullopt;
    std::vector<FamilyName> families = LegacyFamilies(*table);
    if (families.empty()) {
        error = "its face has no family name";
        return std::nullopt;
    }
    // A whole name: the system can take a bare file name for one of its Fonts folder.
    const std::wstring given = Utf16Of(path);
    std::wstring file(MAX_PATH, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(file.size()), file.data(), nullptr);
    file = length > 0 && length < file.size() ? file.substr(0, length) : given;
    if (::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) == 0) {
        error = "the system refuses it as a font";
        return std::nullopt;
    }
    // The English name first, then the others in the table's order.
    std::stable_partition(families.begin(), families.end(), [](const FamilyName& f) { return f.language == kUsEnglish; });
    const MemoryDc dc;
    for (const FamilyName& family : families) {
        if (Listed(dc.Get(), Utf16Of(family.name)))
            return family.name;
    }
    ::RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    error = "the system finds its face by none of its family names";
    return std::nullopt;
}
