#pragma once
/// The installed font faces and the one way a face name becomes a face, on Windows: the
/// system's own faces as GDI enumerates them (EnumFontFamiliesExW), its font substitutes,
/// and font files registered for this process alone. The same names as the Linux
/// stand-in's catalogue (../win/FontCatalog.h), with the meanings GDI gives them.
///
/// Glossary. Face: a font family as GDI knows it: the name EnumFontFamiliesExW lists and
/// every legacy family name (name ID 1 of the Windows platform) of its name table, in any
/// language, which GDI answers to as well. Vertical form: the face's name with "@" in
/// front, which sets double-byte characters for vertical text; GDI lists it as a face of
/// its own. ANSI name: a family name that LOGFONTA carries, in the ANSI code page.
/// Substitute: a face name of the system's FontSubstitutes table (the registry's
/// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\FontSubstitutes), which GDI draws
/// with the face the table names.

#include "WinTypes.h"

#include "FaceNames.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One installed face. GDI tells no file of an installed face, so there is none here.
struct CatalogFace {
    /// The name shown: the face's name as EnumFontFamiliesExW lists it, which is its name
    /// in the user's language where the font has one (the Japanese one on a Japanese
    /// system), else its English one.
    std::string name;
    /// The face's US English family name, as other libraries know the face; `name` when
    /// its name table has none.
    std::string family;
    /// Every family name GDI finds the face by: `name` first, then the legacy family names
    /// of its name table in the table's order, each once.
    std::vector<std::string> names;
    /// Whether the face sets vertical text: GDI lists its "@" form.
    bool vertical = false;
    /// The GDI character sets EnumFontFamiliesExW gives for the face, in GDI's numbering
    /// order.
    std::vector<BYTE> charsets;
    /// The name LOGFONTA holds for the face: the first of `names` that converts to the
    /// ANSI code page and fits LOGFONTA's 31 bytes; empty when none does, and then no font
    /// can be made of the face.
    std::string ansiName;
};

/// Faces of the system, sorted by name.
class FontCatalog {
public:
    /// Every scalable face (TrueType or OpenType) that EnumFontFamiliesExW lists now for
    /// DEFAULT_CHARSET, this process's private ones with them; raster and vector faces are
    /// left out.
    static FontCatalog Installed();

    /// Only the faces that `name` (with or without "@") can name: the face GDI finds by
    /// that name, and the one its substitute names. Cheaper than Installed, which reads
    /// the name table of every face; Find answers the same in both.
    static FontCatalog Matching(std::string_view name);

    /// The faces, sorted by name with Latin letters compared without regard to case.
    const std::vector<CatalogFace>& Faces() const { return faces_; }

    /// The names a font dialog lists: the name of each face that a font can be made of,
    /// right after it its "@" form when GDI lists one.
    std::vector<std::string> ListedNames() const;

    /// The face that `name` names by any of its family names, Latin letters compared
    /// without regard to case as GDI does; a leading "@" is the face's vertical form and
    /// finds only a face that has one. A substitute finds the face it names. Null when no
    /// face of the catalog answers.
    const CatalogFace* Find(std::string_view name) const;

    /// Whether a font can be asked for under `name`: Find answers, or `name` (without
    /// "@") is a substitute, which GDI draws with some face whatever the table names.
    bool Installed(std::string_view name) const;

private:
    /// The catalog of `faces`, sorted.
    static FontCatalog Of(std::vector<CatalogFace> faces);

    std::vector<CatalogFace> faces_;
};

/// AddPrivateFontFile: makes the font file at `path` (UTF-8; .ttf, .otf or .ttc) a
/// resource of this process alone (AddFontResourceExW with FR_PRIVATE; every face of a
/// .ttc is registered) and returns the family name of its face `index`, read from the
/// file's name table: its US English legacy family name where GDI finds the face by it
/// (an English name is the one LOGFONTA can hold under any code page), else the first of
/// its other legacy family names that GDI finds it by. Nothing, with `error` set to the
/// reason, when the file is not a font, holds no face `index`, has no family name GDI
/// finds, or the system refuses it.
std::optional<std::string> AddPrivateFontFile(const std::string& path, int index, std::string& error);

/// LogFontFaceName: the bytes of LOGFONTA.lfFaceName for a font named `name` (UTF-8,
/// "@" kept): its form in the ANSI code page, under which GDI finds the face as it finds
/// it under any of its names; where that form cannot be held, the face's first other
/// name that can (CatalogFace::names). Nothing when no name of it can be held in 31
/// bytes of the ANSI code page, so that no font is ever made under a cut name.
std::optional<std::string> LogFontFaceName(std::string_view name);
