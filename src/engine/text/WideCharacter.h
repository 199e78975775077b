#pragma once
/// Characters beyond the ANSI code page. A Character is held by the code page when it
/// converts to the code page and back to the same code point; it is then its code page
/// bytes, as the list and the work file hold it. inkcast-export draws every character its
/// faces have: one that the code page does not hold travels as a wide Character, the wide
/// mark (a byte that begins no Character of the code page) followed by the character's
/// UTF-8 form, and is drawn through the font's Unicode mapping (TextOutW). The window
/// reads its list as bytes of the code page and never meets a wide Character.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// WideMark: the byte that begins a wide Character in the code page in force: the first
/// byte from 0x80 that is no lead byte and no character of the code page; where every
/// byte is one, the first that is no lead byte, whose own character then travels wide.
unsigned char WideMark();

/// Whether `character` is a wide Character: the wide mark and one UTF-8 sequence. A
/// Character of the code page that begins with the mark's byte is that one byte.
bool IsWide(std::string_view character);

/// WideCharacter: the wide Character of `utf8`, one character's UTF-8 form.
std::string WideCharacter(std::string_view utf8);

/// HeldForm: the code page bytes of `utf8`, one character's UTF-8 form, when the code
/// page holds it in one or two bytes (not beginning with the wide mark); else nothing.
std::optional<std::string> HeldForm(std::string_view utf8);

/// CharacterOf: the Character of `utf8`, one character's UTF-8 form: its code page bytes
/// when the code page holds it, else its wide Character.
std::string CharacterOf(std::string_view utf8);

/// CharacterUtf8: the UTF-8 form of a Character of either kind; nothing when its code
/// page bytes do not convert.
std::optional<std::string> CharacterUtf8(std::string_view character);

/// CharacterUtf16: the UTF-16 form of a Character of either kind, as the W functions of
/// GDI take it (a surrogate pair beyond U+FFFF); empty when its bytes do not convert.
std::u16string CharacterUtf16(std::string_view character);

} // namespace engine
