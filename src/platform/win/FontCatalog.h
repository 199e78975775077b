#pragma once
/// The installed font faces as the font dialog offers them, read from fontconfig, with
/// each face's vertical form found in its OpenType layout through HarfBuzz. No Qt.
///
/// Glossary. Face: a font family, all its styles together. Vertical form: the face's
/// name with "@" in front, which sets double-byte characters for vertical text.

#include "WinTypes.h"

#include <string>
#include <vector>

/// One installed face.
struct CatalogFace {
    /// The name shown: the face's Japanese family name where it has one, else its first.
    std::string name;
    /// The family name fontconfig lists first, as other libraries know the face.
    std::string family;
    /// Every family name of the face, in any language.
    std::vector<std::string> names;
    /// Whether the face sets vertical text: its GSUB table has vert or vrt2.
    bool vertical = false;
    /// The GDI character sets whose language the face covers, in GDI's numbering order;
    /// ANSI_CHARSET alone when it covers none of them.
    std::vector<BYTE> charsets;
};

/// The scalable faces installed here, sorted by name.
class FontCatalog {
public:
    /// Reads the faces that fontconfig lists now.
    static FontCatalog Installed();

    /// The faces, sorted by name with Latin letters compared without regard to case.
    const std::vector<CatalogFace>& Faces() const { return faces_; }

    /// The names a font dialog lists: each face's name, right after it its "@" form
    /// when it sets vertical text.
    std::vector<std::string> ListedNames() const;

    /// The face that `name` names by any of its family names, Latin letters compared
    /// without regard to case as GDI does; a leading "@" is the face's vertical form and
    /// finds only a face that has one. A Windows face name finds its substitute. Null
    /// when no installed face answers.
    const CatalogFace* Find(const std::string& name) const;

    /// Whether a font can be made under `name`: Find answers, or `name` (without "@")
    /// is a Windows face name of the substitution table (FontSubstitution.h).
    bool Installed(const std::string& name) const;

private:
    std::vector<CatalogFace> faces_;
};
