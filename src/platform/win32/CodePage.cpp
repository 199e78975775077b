#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>

namespace {

constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;

std::string Upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

/// Whether Windows converts the code page `cp` a character of one or two bytes at a time
/// (so that the lead-byte test finds where each begins): UTF-8, and the code pages it has.
bool Convertible(UINT cp)
{
    if (cp == CP_UTF8 || cp == kUtf16Le || cp == kUtf16Be)
        return true;
    CPINFO info;
    return IsValidCodePage(cp) && GetCPInfo(cp, &info) && info.MaxCharSize <= 2;
}

/// The code page of an encoding name; 0 when it has none that Windows converts.
UINT CodePageOfName(std::string_view name)
{
    const std::string n = Upper(name);
    struct Alias {
        const char* name;
        UINT cp;
    };
    static constexpr Alias kAliases[] = {
        {"UTF-8", CP_UTF8},   {"UTF8", CP_UTF8},     {"UTF-16LE", kUtf16Le}, {"UTF-16BE", kUtf16Be},
        {"SHIFT_JIS", 932},   {"SHIFT-JIS", 932},    {"SJIS", 932},          {"WINDOWS-31J", 932},
        {"EUC-JP", 20932},    {"GBK", 936},          {"GB2312", 936},        {"EUC-CN", 936},
        {"BIG5", 950},        {"EUC-KR", 949},       {"UHC", 949},           {"KOI8-R", 20866},
        {"KOI8-U", 21866},    {"ASCII", 20127},      {"US-ASCII", 20127},    {"LATIN1", 28591},
    };
    UINT cp = 0;
    for (const Alias& a : kAliases) {
        if (n == a.name)
            cp = a.cp;
    }
    if (cp == 0) {
        for (std::string_view prefix : {"CP", "WINDOWS-", "IBM"}) {
            if (n.rfind(prefix, 0) == 0 && AllDigits(std::string_view(n).substr(prefix.size())))
                cp = static_cast<UINT>(std::stoul(n.substr(prefix.size())));
        }
        for (std::string_view prefix : {"ISO-8859-", "ISO8859-"}) {
            if (n.rfind(prefix, 0) == 0 && AllDigits(std::string_view(n).substr(prefix.size())))
                cp = 28590 + static_cast<UINT>(std::stoul(n.substr(prefix.size())));
        }
    }
    return cp != 0 && Convertible(cp) ? cp : 0;
}

/// The length of the character of code page `cp` at the start of `bytes` (not empty):
/// 1 to 4; 0 when it is not valid; -1 when `bytes` ends inside it.
int CharacterLength(UINT cp, std::string_view bytes)
{
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (cp == CP_UTF8)
        return Utf8Sequence(bytes);
    if (cp == kUtf16Le || cp == kUtf16Be) {
        if (bytes.size() < 2)
            return -1;
        auto unit = [&](std::size_t at) {
            const auto lo = static_cast<unsigned char>(bytes[at + (cp == kUtf16Le ? 0 : 1)]);
            const auto hi = static_cast<unsigned char>(bytes[at + (cp == kUtf16Le ? 1 : 0)]);
            return static_cast<unsigned>(hi << 8 | lo);
        };
        const unsigned first = unit(0);
        if (first >= 0xDC00 && first <= 0xDFFF)
            return 0;
        if (first < 0xD800 || first > 0xDBFF)
            return 2;
        if (bytes.size() < 4)
            return -1;
        const unsigned second = unit(2);
        return second >= 0xDC00 && second <= 0xDFFF ? 4 : 0;
    }
    if (!IsDBCSLeadByteEx(cp, b))
        return 1;
    return bytes.size() < 2 ? -1 : 2;
}

/// Appends the UTF-16 form of whole characters of code page `cp`; false when they are not
/// valid there.
bool Decode(UINT cp, std::string_view bytes, std::wstring& out)
{
    if (bytes.empty())
        return true;
    if (cp == kUtf16Le || cp == kUtf16Be) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[i + (cp == kUtf16Le ? 0 : 1)]);
            const auto hi = static_cast<unsigned char>(bytes[i + (cp == kUtf16Le ? 1 : 0)]);
            out += static_cast<wchar_t>(hi << 8 | lo);
        }
        return true;
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length));
    return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), size, out.data() + at, length) == length;
}

/// Appends the form in code page `cp` of whole UTF-16 characters; false when `cp` cannot
/// hold one of them.
bool Encode(UINT cp, std::wstring_view text, std::string& out)
{
    if (text.empty())
        return true;
    if (cp == kUtf16Le || cp == kUtf16Be) {
        for (wchar_t unit : text) {
            const auto lo = static_cast<char>(unit & 0xFF);
            const auto hi = static_cast<char>((unit >> 8) & 0xFF);
            out += cp == kUtf16Le ? lo : hi;
            out += cp == kUtf16Le ? hi : lo;
        }
        return true;
    }
    const int size = static_cast<int>(text.size());
    // UTF-8 holds every character, and takes no question whether a default was used.
    const DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = cp == CP_UTF8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(cp, flags, text.data(), size, nullptr, 0, nullptr, used);
    if (length <= 0 || usedDefault)
        return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length));
    WideCharToMultiByte(cp, flags, text.data(), size, out.data() + at, length, nullptr, nullptr);
    return true;
}

/// Converts whole characters from `from` to `to`: false when one of them is not valid in
/// `from` or has no form in `to`, with nothing appended.
bool Transcode(UINT from, UINT to, std::string_view bytes, std::string& out)
{
    std::wstring wide;
    std::string converted;
    if (!Decode(from, bytes, wide) || !Encode(to, wide, converted))
        return false;
    out += converted;
    return true;
}

} // namespace

void InitAnsiCodePageFromLocale()
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

bool SetAnsiCodePage(UINT codePage) { return codePage == GetACP(); }

const char* AnsiIconvName()
{
    thread_local std::string name;
    name = "CP" + std::to_string(GetACP());
    return name.c_str();
}

std::optional<std::string> AnsiToUtf8(std::string_view ansi)
{
    std::string out;
    if (!Transcode(GetACP(), CP_UTF8, ansi, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    if (!Transcode(CP_UTF8, GetACP(), utf8, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* fromEncoding)
{
    TextConverter converter("UTF-8", fromEncoding);
    std::string out;
    std::size_t used = 0;
    if (!converter.Valid() || converter.Convert(bytes, out, used) != TextConverter::Stop::Done)
        return std::nullopt;
    return out;
}

bool EncodingKnown(const char* name)
{
    return name != nullptr && (Upper(name) == "UTF-16" || CodePageOfName(name) != 0);
}

TextConverter::TextConverter(const char* to, const char* from)
{
    markPending_ = from != nullptr && Upper(from) == "UTF-16";
    from_ = markPending_ ? kUtf16Le : from != nullptr ? CodePageOfName(from) : 0;
    markToWrite_ = to != nullptr && Upper(to) == "UTF-16";
    to_ = markToWrite_ ? kUtf16Le : to != nullptr ? CodePageOfName(to) : 0;
    valid_ = from_ != 0 && to_ != 0;
}

bool TextConverter::Valid() const { return valid_; }

TextConverter::Stop TextConverter::Convert(std::string_view in, std::string& out, std::size_t& used)
{
    used = 0;
    if (markPending_) {
        if (in.size() < 2)
            return in.empty() ? Stop::Done : Stop::Incomplete;
        const auto b0 = static_cast<unsigned char>(in[0]);
        const auto b1 = static_cast<unsigned char>(in[1]);
        markPending_ = false;
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            from_ = b0 == 0xFF ? kUtf16Le : kUtf16Be;
            used = 2;
        }
    }
    if (markToWrite_ && used < in.size()) {
        out += "\xFF\xFE";
        markToWrite_ = false;
    }
    // Whole characters are converted a run at a time; a run that fails is gone through
    // again a character at a time, to stop at the one that cannot be converted.
    constexpr std::size_t kRun = 16 * 1024;
    while (used < in.size()) {
        std::size_t end = used;
        int length = 0;
        while (end < in.size() && end - used < kRun) {
            length = CharacterLength(from_, in.substr(end));
            if (length <= 0)
                break;
            end += static_cast<std::size_t>(length);
        }
        if (end > used && Transcode(from_, to_, in.substr(used, end - used), out)) {
            used = end;
        } else {
            for (std::size_t at = used; at < end;) {
                const auto one = static_cast<std::size_t>(CharacterLength(from_, in.substr(at)));
                if (!Transcode(from_, to_, in.substr(at, one), out)) {
                    used = at;
                    return Stop::Invalid;
                }
                at += one;
            }
            used = end;
        }
        if (length == 0)
            return Stop::Invalid;
        if (length < 0)
            return Stop::Incomplete;
    }
    return Stop::Done;
}
