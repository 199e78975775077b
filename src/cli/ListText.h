#pragma once
/// The list file as the command-line exporter reads it: text in some encoding, turned
/// into the ANSI code page bytes that the export engine reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

/// A character of the list that the ANSI code page cannot hold.
struct DroppedCharacter {
    int line;                ///< 1-based line of the list
    int column;              ///< 1-based column, in characters
    std::string character;   ///< the character, UTF-8
    std::uint32_t codePoint; ///< its Unicode code point
};

/// The list's text in the ANSI code page, and what could not be carried over.
struct ListText {
    std::string ansi;                      ///< the bytes the engine reads
    std::string encoding;                  ///< how the list was read: "ansi", "utf-8", "utf-16" or an iconv name
    std::vector<DroppedCharacter> dropped; ///< left out, in the order met
};

/// Reads `raw`, the bytes of a list file, as `encoding`: "ansi" (the bytes as they are),
/// "utf-8", "utf-16" (with its byte-order mark), any encoding name iconv knows, or
/// "auto" (a byte-order mark decides, else valid UTF-8 holding non-ASCII text is UTF-8,
/// else "ansi"). Text read as another encoding is converted to the ANSI code page; each
/// character the code page cannot hold is listed and left out. Nothing, with `error`
/// set, when the bytes are not valid in the encoding or the encoding is unknown.
std::optional<ListText> DecodeList(const std::string& raw, const std::string& encoding, std::string& error);

/// The Unicode code point of the first character of UTF-8 text, or 0 when it has none.
std::uint32_t FirstCodePoint(const std::string& utf8);

} // namespace cli
