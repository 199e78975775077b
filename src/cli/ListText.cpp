/*
 * Decodes a list file's raw bytes into the ANSI code page. DecodeList picks the encoding,
 * resolving "auto" from byte-order marks and UTF-8 validity, checks the bytes or converts them to
 * UTF-8, then hands them to ToAnsi. ToAnsi first tries the whole text, and only when that fails
 * converts one character at a time, noting each one left out with its line and column.
 */
#include "ListText.h"

#include "CodePage.h"

#include <algorithm>
#include <cctype>

namespace cli {

namespace {

bool StartsWith(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin());
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

/// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead)
{
    // Lead bytes are classed by value alone: a continuation byte from 0x80 to 0xBF counts as
    // length 1, and any byte from 0xF8 up as 4.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

/// Converts valid UTF-8 to the ANSI code page one character at a time where the whole
/// text does not convert, noting each character left out with its place.
ListText ToAnsi(const std::string& utf8, std::string encoding)
{
    ListText out;
    out.encoding = std::move(encoding);
    if (auto whole = Utf8ToAnsi(utf8)) {
        out.ansi = std::move(*whole);
        return out;
    }
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < utf8.size();) {
        // The length is clipped to what remains, so a cut-off last sequence is still taken whole;
        // columns count characters, and a newline starts the next line at column 1.
        const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        const std::string ch = utf8.substr(i, n);
        if (auto bytes = Utf8ToAnsi(ch))
            out.ansi += *bytes;
        else
            out.dropped.push_back({line, column, ch, FirstCodePoint(ch)});
        if (ch == "\n") {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
    return out;
}

} // namespace

std::uint32_t FirstCodePoint(const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = std::min(SequenceLength(b[0]), utf8.size());
    if (n == 1)
        return b[0];
    // The lead byte's payload bits are masked by length, 0xFF >> 4 = 0x0F for n = 3; E3 81 82
    // gives (3 << 12) | (1 << 6) | 2 = 0x3042.
    std::uint32_t cp = b[0] & (0xFF >> (n + 1));
    for (std::size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (b[i] & 0x3F);
    return cp;
}

std::optional<ListText> DecodeList(const std::string& raw, const std::string& encoding, std::string& error)
{
    static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // Only the fixed names are compared in lower case; an iconv name is passed on as written.
    std::string enc = Lower(encoding);
    if (enc == "auto") {
        if (StartsWith(raw, kUtf8Bom))
            enc = "utf-8";
        else if (StartsWith(raw, "\xFF\xFE") || StartsWith(raw, "\xFE\xFF"))
            enc = "utf-16";
        else if (std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
                 && ConvertToUtf8(raw, "UTF-8"))
            enc = "utf-8";
        else
            enc = "ansi";
    }
    if (enc == "ansi")
        return ListText {raw, "ansi", {}};
    if (enc == "utf-8" || enc == "utf8") {
        // A leading BOM is removed before the check, so it never reaches the ANSI text.
        const std::string body = StartsWith(raw, kUtf8Bom) ? raw.substr(kUtf8Bom.size()) : raw;
        if (!ConvertToUtf8(body, "UTF-8")) {
            error = "the list is not valid UTF-8; name its encoding with --encoding";
            return std::nullopt;
        }
        return ToAnsi(body, "utf-8");
    }
    if (enc == "utf-16" || enc == "utf16") {
        if (!StartsWith(raw, "\xFF\xFE") && !StartsWith(raw, "\xFE\xFF")) {
            error = "the list has no UTF-16 byte-order mark; use --encoding UTF-16LE or UTF-16BE";
            return std::nullopt;
        }
        // The whole raw text, mark included, goes to the "UTF-16" conversion.
        auto text = ConvertToUtf8(raw, "UTF-16");
        if (!text) {
            error = "the list is not valid UTF-16";
            return std::nullopt;
        }
        return ToAnsi(*text, "utf-16");
    }
    if (!EncodingKnown(encoding.c_str())) {
        error = "unknown encoding \"" + encoding + "\"; see `iconv -l` for the names";
        return std::nullopt;
    }
    auto text = ConvertToUtf8(raw, encoding.c_str());
    if (!text) {
        error = "the list is not valid " + encoding;
        return std::nullopt;
    }
    return ToAnsi(*text, encoding);
}

} // namespace cli
