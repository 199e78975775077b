#pragma once
/// The installed font faces and the one way a face name becomes a face: the font dialog's
/// list and check, inkcast-export's -f, LOGFONTA's face name and the GDI stand-in's font
/// realisation all resolve names here. Faces are read from fontconfig, each font's
/// legacy family from its name table; each face's vertical form is found in its OpenType
/// layout. Both tables are read through HarfBuzz. No Qt.
///
/// Glossary. Face: a font family as GDI knows it: the fonts whose name tables give them
/// the same legacy family (name ID 1), all their weights and italics together. A family
/// of several widths, or of weights beyond regular and bold, is commonly several faces:
/// its condensed fonts carry a legacy family of their own ("DejaVu Serif Condensed") and
/// share with the others only their typographic family (name ID 16), which GDI never
/// answers to. Vertical form: the face's name with "@" in front, which sets double-byte
/// characters for vertical text.
/// ANSI name: the family name that LOGFONTA carries, in the ANSI code page.

#include "FaceNames.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A font file: its path and the index of the face in it.
struct FaceFile {
    std::string path;
    int index = 0;
};

/// One font of a face and its style.
struct FaceFont {
    FaceFile file;
    /// Its weight, 1 to 1000 (OS/2 usWeightClass).
    int weight = 400;
    /// Whether it is italic or oblique.
    bool italic = false;
    /// Its width, 100 for normal, as fontconfig scales OS/2 usWidthClass.
    int width = 100;
    /// Whether it comes from a file of this process's own (AddPrivateFontFile).
    bool isPrivate = false;
};

/// One installed face.
struct CatalogFace {
    /// The name shown: the face's Japanese family name where it has one, else `family`.
    std::string name;
    /// The first of its family names as fontconfig lists them, as other libraries know
    /// the face.
    std::string family;
    /// Every family name of the face: the Japanese one first, then the English one, then
    /// the others as fontconfig lists them. They are its fonts' legacy family names and
    /// any name the font configuration gives them; never a typographic family name that
    /// is no font's legacy one.
    std::vector<std::string> names;
    /// Whether the face sets vertical text: its GSUB table has vert or vrt2.
    bool vertical = false;
    /// The GDI character sets whose language the face covers, in GDI's numbering order;
    /// ANSI_CHARSET alone when it covers none of them.
    std::vector<BYTE> charsets;
    /// The name LOGFONTA holds for the face: the first of `names` that converts to the
    /// ANSI code page and fits LOGFONTA's 31 bytes; empty when none does, and then no font
    /// can be made of the face.
    std::string ansiName;
    /// The face's fonts, in the order fontconfig lists them.
    std::vector<FaceFont> fonts;
};

/// Faces of the system, sorted by name.
class FontCatalog {
public:
    /// Every scalable face that fontconfig lists now.
    static FontCatalog Installed();

    /// Only the faces that `name` (with or without "@") can name: those that have it as a
    /// family name, and the substitute of a Windows face name. Cheaper than Installed,
    /// which reads every installed face; Find answers the same in both. Only for a name
    /// with "@" are the faces' files opened to learn whether they set vertical text:
    /// otherwise each face's `vertical` is false.
    static FontCatalog Matching(std::string_view name);

    /// The faces, sorted by name with Latin letters compared without regard to case.
    const std::vector<CatalogFace>& Faces() const { return faces_; }

    /// The names a font dialog lists: the name of each face that a font can be made of,
    /// right after it its "@" form when it sets vertical text.
    std::vector<std::string> ListedNames() const;

    /// The face that `name` names by any of its family names, Latin letters compared
    /// without regard to case as GDI does; a leading "@" is the face's vertical form and
    /// finds only a face that has one. A Windows face name finds its substitute. Null
    /// when no face of the catalog answers.
    const CatalogFace* Find(std::string_view name) const;

    /// Whether a font can be asked for under `name`: Find answers, or `name` (without
    /// "@") is a Windows face name of the substitution table (FontSubstitution.h).
    bool Installed(std::string_view name) const;

private:
    /// Matching, read from fontconfig.
    static FontCatalog Read(std::string_view name);

    std::vector<CatalogFace> faces_;
};

/// AddPrivateFontFile: makes face `index` of the font file at `path` (.ttf, .otf or .ttc)
/// a face of this process alone, as Windows' private font resources are: found by its
/// family name (as a face's `family`) like an installed face, and drawn from this file
/// where an installed face has the same name. Returns that family name; nothing, with
/// `error` set, when the file holds no such face that can be read.
std::optional<std::string> AddPrivateFontFile(const std::string& path, int index, std::string& error);

/// The language, as fontconfig and HarfBuzz name it, of a GDI character set; that of the
/// ANSI code page for DEFAULT_CHARSET. Null for a character set of no known language.
const char* LanguageOfCharset(BYTE charset);

/// LogFontFaceName: the bytes of LOGFONTA.lfFaceName for a font named `name` (UTF-8,
/// "@" kept): an installed face's ANSI name; a name that names no installed face in its
/// own ANSI form. Nothing when the name cannot be held in 31 bytes of the ANSI code page,
/// so that no font is ever made under a cut name.
std::optional<std::string> LogFontFaceName(std::string_view name);

/// The file that draws the face named `name` (UTF-8, without "@") in the style nearest
/// `weight` (1 to 1000; 0 is 400) and `italic`, at `pixelSize`. A name of an installed
/// face gives one of that face's fonts, chosen as GDI chooses: among its private ones
/// where it has any, one whose italic matches where the face has one, then the weight
/// nearest, then (a face seldom has two widths) the width nearest normal; the first
/// listed of equals. Any other name gives the face that fontconfig chooses for the
/// language of `charset`, as GDI's font mapper falls back. Nothing when there is no such
/// file.
std::optional<FaceFile> ResolveFaceFile(std::string_view name, int weight, bool italic, BYTE charset, double pixelSize);
