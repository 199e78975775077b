#pragma once
/// Naming a glyph file: the output folder, a word for each character that a Windows
/// file name cannot hold, doubled capitals (so that A and a stay apart where the file
/// system ignores case), and the format's extension (".bmp", ".png"). The rules look at
/// the Character's ANSI bytes and its code point; the name is UTF-8, the encoding of
/// paths here.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// OutputFolder: the folder the files of an export go into, ending in "/" unless it is
/// the current folder (then empty): `folderText` as it stands, with a "/" appended
/// unless it ends in one; when `folderText` is empty, the folder part of
/// `listFileName` up to and including its last "/" (none when it has no "/").
std::string OutputFolder(std::string_view folderText, std::string_view listFileName);

/// Whether a character beyond the code page is named by its code point: a space (Zs),
/// or a character whose form cannot be a visible, safe name: a control (Cc), format
/// (Cf), line or paragraph separator (Zl, Zp), combining mark (Mn, Mc, Me), private use
/// (Co), surrogate (Cs), noncharacter or unassigned code point (Cn).
bool NamedByCodePoint(char32_t codePoint);

/// How glyph files are named.
enum class GlyphNaming {
    Character, ///< after the character itself, as below
    CodePoint, ///< after its Unicode code point: "U+6F22", ASCII only
};

/// GlyphFilePath: the path of the glyph file for `character`: ANSI bytes, or a wide
/// Character (WideCharacter.h).
///
/// Folder: OutputFolder.
/// Name, by the character: colon, lb, rb, question, dquote, pipe, percent, asterisk,
/// yen, slash for the one-byte characters : < > ? " | % * \ /; a capital A to Z twice;
/// "space" for U+0020 and "U+" with the code point for any other space (Zs); else the
/// character itself. A wide Character is named after its own form too, a capital letter
/// (Lu, Lt) twice, or by its code point where NamedByCodePoint says so. By the code point: "U+" and its code point in four to six
/// hexadecimal digits (each code point, joined by "-", for a character of several).
/// Then `extension`.
///
/// Nothing when no name can be formed: the character is empty, its bytes do not
/// convert from the ANSI code page, or (by the character) it is a control character of
/// the code page (below U+0020), which a Windows file name cannot hold either.
std::optional<std::string> GlyphFilePath(std::string_view folderText, std::string_view listFileName, std::string_view character,
                                         std::string_view extension = ".bmp", GlyphNaming naming = GlyphNaming::Character);

} // namespace engine
