/*
 * Maps locale character-set names to Windows code page numbers and keeps the ANSI code page in
 * force. It also converts text through iconv. SetAnsiCodePage is the only writer of g_codePage and
 * g_leadBytes, so the two always change together. Both start at 932. Conversions between the ANSI
 * page and UTF-8 go through descriptors cached per thread. TextConverter owns its own descriptor,
 * so state can carry from one piece to the next.
 */
#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <map>

namespace {

// Must match the page that LeadBytes fills by default.
UINT g_codePage = 932;

/// Whether `b` is a lead byte in the code page `cp`.
bool LeadByteOf(UINT cp, unsigned b)
{
    switch (cp) {
    // Bytes from 0xA0 to 0xDF fall between the two ranges, so in 932 they are not lead bytes.
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    // Single-byte pages have no lead bytes.
    default: return false;
    }
}

/// The lead bytes of the code page in force, one entry per byte value, so that the test
/// of a byte is one look-up.
struct LeadBytes {
    bool of[256];
    void Fill(UINT cp)
    {
        for (unsigned b = 0; b < 256; ++b)
            of[b] = LeadByteOf(cp, b);
    }
    LeadBytes() { Fill(932); }
} g_leadBytes;

std::string Upper(std::string_view s)
{
    std::string out(s);
    // Casting to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

/// iconv name of a supported code page, or "" when it is not supported.
std::string IconvNameFor(UINT cp)
{
    switch (cp) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default: break;
    }
    // For example, 1252 gives "CP1252".
    if (cp >= 1250 && cp <= 1258)
        return "CP" + std::to_string(cp);
    // The ISO-8859 family: 28591 is ISO-8859-1, 28605 ISO-8859-15.
    if (cp >= 28591 && cp <= 28606 && cp != 28602 && cp != 28604)
        return "ISO-8859-" + std::to_string(cp - 28590);
    // An empty name is what SetAnsiCodePage treats as "not supported".
    return "";
}

/// One converter per direction and encoding pair, opened on first use.
iconv_t Converter(const std::string& to, const std::string& from)
{
    // At thread exit, the destructor closes each descriptor that opened successfully.
    struct Cache : std::map<std::pair<std::string, std::string>, iconv_t> {
        ~Cache()
        {
            for (auto& [names, cd] : *this) {
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
            }
        }
    };
    // Each thread its own: a converter keeps its state between the calls of one conversion.
    thread_local Cache cache;
    auto key = std::make_pair(to, from);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // A failed open is cached as -1 too, so an unknown pair is not retried on this thread.
    cache.emplace(key, cd);
    return cd;
}

std::optional<std::string> Convert(std::string_view in, const std::string& to, const std::string& from)
{
    iconv_t cd = Converter(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Resets the shared descriptor's shift state, since an earlier call may have left it
    // mid-sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Starts at four bytes per input byte plus 16; 10 input bytes give a 56-byte buffer.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            // Any error other than E2BIG fails the whole conversion. This includes an invalid
            // sequence and an input that ends inside a character.
            if (errno != E2BIG)
                return std::nullopt;
            size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            // After resize the buffer may move, so dst is rebuilt from the count of bytes already
            // written.
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
    }
    // Flush any shift state the encoding keeps.
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    // Trims the unused tail of the buffer.
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

UINT CodePageForCharset(std::string_view codeset)
{
    // Upper-casing makes the matching case-insensitive, so "sjis" gives 932.
    const std::string cs = Upper(codeset);
    if (cs == "SHIFT_JIS" || cs == "SHIFT-JIS" || cs == "SJIS" || cs == "CP932" || cs == "WINDOWS-31J")
        return 932;
    if (cs == "GBK" || cs == "GB2312" || cs == "CP936" || cs == "EUC-CN")
        return 936;
    if (cs == "EUC-KR" || cs == "CP949" || cs == "UHC")
        return 949;
    if (cs == "BIG5" || cs == "BIG5-HKSCS" || cs == "CP950")
        return 950;
    if (cs == "KOI8-R")
        return 20866;
    if (cs == "KOI8-U")
        return 21866;
    // Accepts "CP1251" or "WINDOWS-1251" as 1251. The number must be exactly four characters
    // starting with "125", so "CP125" and "CP12510" fall through.
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        std::string p(prefix);
        if (cs.rfind(p, 0) == 0) {
            const std::string num = cs.substr(p.size());
            if (num.size() == 4 && num.rfind("125", 0) == 0 && std::isdigit(static_cast<unsigned char>(num[3])))
                return static_cast<UINT>(std::stoi(num));
        }
    }
    if (cs.rfind("ISO-8859-", 0) == 0 || cs.rfind("ISO8859-", 0) == 0) {
        // The first '9' is the last digit of "8859", and 2 more skips "9-". So both "ISO-8859-15"
        // and "ISO8859-15" give "15".
        const std::string num = cs.substr(cs.find('9') + 2);
        if (!num.empty() && std::all_of(num.begin(), num.end(), [](unsigned char c) { return std::isdigit(c); })) {
            // For example, "15" gives 28605. A number that IconvNameFor does not name is not
            // returned.
            UINT cp = 28590 + static_cast<UINT>(std::stoi(num));
            if (!IconvNameFor(cp).empty())
                return cp;
        }
    }
    return 932;
}

void InitAnsiCodePageFromLocale()
{
    // Adopts the environment's locale, so nl_langinfo reports the user's character set.
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    // Falls back to 932 when iconv cannot open the chosen page. If 932 also fails, the page stays
    // as it was.
    if (!SetAnsiCodePage(CodePageForCharset(codeset ? codeset : "")))
        SetAnsiCodePage(932);
    // Formatting and reading of numbers stay those of the C locale.
    std::setlocale(LC_NUMERIC, "C");
}

bool SetAnsiCodePage(UINT codePage)
{
    const std::string name = IconvNameFor(codePage);
    // Opening the converter both checks the name and caches the descriptor, for this thread only.
    if (name.empty() || Converter("UTF-8", name) == reinterpret_cast<iconv_t>(-1))
        return false;
    g_codePage = codePage;
    g_leadBytes.Fill(codePage);
    return true;
}

UINT GetACP() { return g_codePage; }

BOOL IsDBCSLeadByte(BYTE b)
{
    // A BYTE is always 0 to 255, so it indexes the table directly.
    return g_leadBytes.of[b] ? TRUE : FALSE;
}

const char* AnsiIconvName()
{
    // The pointer stays valid until the next call on the same thread.
    thread_local std::string name;
    name = IconvNameFor(g_codePage);
    return name.c_str();
}

std::optional<std::string> AnsiToUtf8(std::string_view ansi)
{
    // The current page is looked up at each call, so a later SetAnsiCodePage takes effect at once.
    return Convert(ansi, "UTF-8", IconvNameFor(g_codePage));
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8)
{
    return Convert(utf8, IconvNameFor(g_codePage), "UTF-8");
}

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* fromEncoding)
{
    return Convert(bytes, "UTF-8", fromEncoding);
}

bool EncodingKnown(const char* name)
{
    return Converter("UTF-8", name) != reinterpret_cast<iconv_t>(-1);
}

TextConverter::TextConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

TextConverter::~TextConverter()
{
    if (Valid())
        iconv_close(static_cast<iconv_t>(cd_));
}

// iconv_open reports failure as (iconv_t)-1, which the constructor stores unchanged.
bool TextConverter::Valid() const { return cd_ != reinterpret_cast<void*>(-1); }

TextConverter::Stop TextConverter::Convert(std::string_view in, std::string& out, std::size_t& used)
{
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    Stop stop = Stop::Done;
    // The descriptor is not reset between calls, so a character split across pieces continues from
    // the previous call's state.
    while (srcLeft > 0) {
        char buffer[16 * 1024];
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t result = iconv(static_cast<iconv_t>(cd_), &src, &srcLeft, &dst, &dstLeft);
        // errno is saved before append, which could change it.
        const int error = errno;
        // Output written before a stop is kept, so out holds everything converted up to `used`.
        out.append(buffer, sizeof buffer - dstLeft);
        if (result != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // EINVAL means the piece ends inside a character. Any other error, such as EILSEQ, is
        // Invalid.
        stop = error == EINVAL ? Stop::Incomplete : Stop::Invalid;
        break;
    }
    used = in.size() - srcLeft;
    return stop;
}
