#pragma once
/// The ANSI code page of the system: the one 8-bit encoding that Characters (bytes of the
/// list and work files) are in. Windows fixes it for the process (GetACP) and tells its
/// lead bytes (IsDBCSLeadByte); this header adds the conversions the program makes
/// through it, by MultiByteToWideChar and WideCharToMultiByte.

#include "UnicodeForms.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

/// Sets the C run-time's locale to the user's, numbers staying those of the C locale.
/// The ANSI code page itself is the system's.
void InitAnsiCodePageFromLocale();

/// Whether `codePage` is the ANSI code page: Windows gives a process no other, so it is
/// true for the code page in force and false (changing nothing) for any other.
bool SetAnsiCodePage(UINT codePage);

/// The name of the ANSI code page as TextConverter takes it ("CP932", "CP1252", ...).
const char* AnsiIconvName();

/// Converts ANSI bytes to UTF-8; nothing when some byte sequence has no Unicode form.
std::optional<std::string> AnsiToUtf8(std::string_view ansi);

/// Converts UTF-8 to ANSI bytes; nothing when some character has no form in the code
/// page (no best-fit stand-in is taken).
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

/// Converts text in any encoding TextConverter knows to UTF-8; nothing when it is not
/// valid there.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* fromEncoding);

/// A conversion from one encoding to another a piece at a time, for text too long to
/// convert at once. A character split between two pieces is converted with the second.
/// The encodings are named as iconv names them, for the code pages that Windows converts
/// with characters of one or two bytes: "UTF-8", "UTF-16" (its byte-order mark telling the
/// byte order, little-endian without one, as on Linux), "UTF-16LE", "UTF-16BE", "CP<n>", "WINDOWS-<n>",
/// "SHIFT_JIS", "EUC-JP", "GBK", "GB2312", "BIG5", "EUC-KR", "ISO-8859-<n>", "KOI8-R",
/// "KOI8-U", "ASCII" and "LATIN1", any case. Written as "UTF-16", text is little-endian
/// after a byte-order mark.
class TextConverter {
public:
    /// A converter from `from` to `to`; Valid tells whether both are known.
    TextConverter(const char* to, const char* from);

    bool Valid() const;

    /// How a conversion stopped.
    enum class Stop {
        Done,       ///< all of the piece was converted
        Incomplete, ///< the piece ends inside a character, which needs the next piece
        Invalid,    ///< the piece holds a sequence that is not valid in `from`, or a
                    ///< character that `to` cannot hold
    };

    /// Converts `in` from its start, appending to `out`, until it is done or meets what
    /// it cannot convert; `used` is then how many bytes of `in` were converted.
    Stop Convert(std::string_view in, std::string& out, std::size_t& used);

private:
    /// The code page of each side: Windows' numbers, 1200 and 1201 for UTF-16 in either
    /// byte order; for "UTF-16", 1200 until a byte-order mark says otherwise.
    UINT from_;
    UINT to_;
    bool valid_;
    /// From "UTF-16": whether the start, where a byte-order mark may stand, is still to come.
    bool markPending_ = false;
    /// To "UTF-16": whether the byte-order mark is still to be written.
    bool markToWrite_ = false;
};

/// Whether TextConverter knows the encoding named `name`.
bool EncodingKnown(const char* name);
