#pragma once
/// The ANSI code page of the user's locale: the one 8-bit encoding that Characters
/// (bytes of the list and work files) are in. Chosen once at start from the locale;
/// tests may set it directly.

#include "UnicodeForms.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Picks the ANSI code page from the locale's character set (setlocale + nl_langinfo).
/// UTF-8, C and POSIX give 932, the code page the program is made for.
void InitAnsiCodePageFromLocale();

/// The code page that a locale character set name (as nl_langinfo(CODESET) reports it)
/// maps to; 932 for UTF-8, C, POSIX and anything unknown.
UINT CodePageForCharset(std::string_view codeset);

/// Makes `codePage` the ANSI code page. Returns false (and changes nothing) for a code
/// page this layer cannot convert.
bool SetAnsiCodePage(UINT codePage);

/// GetACP: the ANSI code page now in force.
UINT GetACP();

/// IsDBCSLeadByte: whether `b` lies in a lead-byte range of the ANSI code page.
BOOL IsDBCSLeadByte(BYTE b);

/// The iconv name of the ANSI code page ("CP932", "CP1252", ...).
const char* AnsiIconvName();

/// Converts ANSI bytes to UTF-8; nothing when some byte sequence has no Unicode form.
std::optional<std::string> AnsiToUtf8(std::string_view ansi);

/// Converts UTF-8 to ANSI bytes; nothing when some character has no form in the code page.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

/// Converts text in any encoding iconv knows to UTF-8; nothing when it is not valid there.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* fromEncoding);

/// A conversion from one encoding to another a piece at a time, for text too long to
/// convert at once. A character split between two pieces is converted with the second.
class TextConverter {
public:
    /// A converter from `from` to `to`, iconv names; Valid tells whether iconv knows both.
    TextConverter(const char* to, const char* from);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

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
    void* cd_;
};

/// Whether iconv knows the encoding named `name`.
bool EncodingKnown(const char* name);
