#include "BmFont.h"

#include "CodePage.h"

#include <cstdio>
#include <string_view>
#include <variant>

namespace engine {

namespace {

/// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// A field's value: a number, a text, or numbers written together ("1,1" in text and
/// XML, [1, 1] in JSON).
using Value = std::variant<long long, std::string, std::vector<int>>;

struct Field {
    const char* key;
    Value value;
};

/// One line of the text form, one element of XML, one object of JSON.
using Record = std::vector<Field>;

Record BaseInfoRecord(const BmFontInfo& info)
{
    const int p = info.padding;
    return {{"face", info.face},
            {"size", info.size},
            {"bold", info.bold ? 1 : 0},
            {"italic", info.italic ? 1 : 0},
            {"charset", std::string()},
            {"unicode", 1},
            {"stretchH", 100},
            {"smooth", info.smooth ? 1 : 0},
            {"aa", 1},
            {"padding", std::vector<int>{p, p, p, p}}, // up, right, down, left
            {"spacing", std::vector<int>{info.spacing, info.spacing}},
            {"outline", 0}};
}

/// The fields that say the pages hold distance fields.
Record DistanceFieldRecord(const BmFontInfo& info)
{
    return {{"fieldType", std::string("sdf")}, {"distanceRange", info.distanceRange}};
}

/// `info`, with the distance field's fields after it when `withField` and the pages hold fields.
Record InfoRecord(const BmFontInfo& info, bool withField)
{
    Record record = BaseInfoRecord(info);
    if (withField && info.distanceRange > 0) {
        for (Field& f : DistanceFieldRecord(info))
            record.push_back(std::move(f));
    }
    return record;
}

Record CommonRecord(const BmFont& font)
{
    // Readers take these four first, in this order.
    return {{"lineHeight", font.common.lineHeight},
            {"base", font.common.base},
            {"scaleW", font.common.scaleW},
            {"scaleH", font.common.scaleH},
            {"pages", static_cast<long long>(font.pages.size())},
            {"packed", 0},
            {"alphaChnl", font.common.alphaChnl},
            {"redChnl", font.common.redChnl},
            {"greenChnl", font.common.greenChnl},
            {"blueChnl", font.common.blueChnl}};
}

Record CharRecord(const BmFontChar& c)
{
    // Readers of the text form take the fields by their place: this order.
    return {{"id", c.id},           {"x", c.x},         {"y", c.y},       {"width", c.width},
            {"height", c.height},   {"xoffset", c.xoffset}, {"yoffset", c.yoffset}, {"xadvance", c.xadvance},
            {"page", c.page},       {"chnl", 15}};
}

Record KerningRecord(const BmFontKerning& k)
{
    return {{"first", k.first}, {"second", k.second}, {"amount", k.amount}};
}

std::string Joined(const std::vector<int>& numbers, const char* separator)
{
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out += (i == 0 ? "" : separator) + std::to_string(numbers[i]);
    return out;
}

/// `text` with each byte that begins no valid UTF-8 sequence replaced by U+FFFD, so that
/// every form is UTF-8 whatever bytes a name holds (a font file's name need not be UTF-8).
std::string WellFormed(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const int length = Utf8Sequence(std::string_view(text).substr(i));
        if (length > 0) {
            out.append(text, i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

/// How a quoted string writes a control character (which would end or split a line).
enum class ControlEscape {
    Hex,     ///< \xHH: the text form has no escapes of its own
    Unicode, ///< \u00HH, as JSON has it
};

/// `text` in double quotes, a quote and a backslash each after a backslash, a control
/// character escaped as `escape` says.
std::string Quoted(const std::string& text, ControlEscape escape)
{
    std::string out = "\"";
    for (const char c : WellFormed(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            if (escape == ControlEscape::Hex)
                std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            else
                std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonString(const std::string& text)
{
    return Quoted(text, ControlEscape::Unicode);
}

/// An attribute's value in XML 1.0: the markup characters as entities, a tab or line
/// break as a character reference (which a reader keeps, where it would turn the
/// character itself into a space), and the characters that XML 1.0 cannot hold at all
/// (the other control characters, U+FFFE and U+FFFF) as U+FFFD.
std::string XmlEscaped(const std::string& text)
{
    const std::string utf8 = WellFormed(text);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto length = static_cast<std::size_t>(Utf8Sequence(std::string_view(utf8).substr(i)));
        const std::string_view c = std::string_view(utf8).substr(i, length);
        i += length;
        if (c == "&")
            out += "&amp;";
        else if (c == "<")
            out += "&lt;";
        else if (c == ">")
            out += "&gt;";
        else if (c == "\"")
            out += "&quot;";
        else if (c == "\t" || c == "\n" || c == "\r")
            out += "&#" + std::to_string(static_cast<int>(c[0])) + ";";
        else if ((length == 1 && static_cast<unsigned char>(c[0]) < 0x20) || c == "\xEF\xBF\xBE" || c == "\xEF\xBF\xBF")
            out += kReplacement;
        else
            out += c;
    }
    return out;
}

/// "tag key=value key=\"text\" key=1,1"
std::string TextLine(const char* tag, const Record& record)
{
    std::string line = tag;
    for (const Field& f : record) {
        line += std::string(" ") + f.key + "=";
        if (const auto* n = std::get_if<long long>(&f.value))
            line += std::to_string(*n);
        else if (const auto* s = std::get_if<std::string>(&f.value))
            line += Quoted(*s, ControlEscape::Hex);
        else
            line += Joined(std::get<std::vector<int>>(f.value), ",");
    }
    return line + "\n";
}

/// "<tag key=\"value\" .../>"
std::string XmlElement(const std::string& indent, const char* tag, const Record& record)
{
    std::string element = indent + "<" + tag;
    for (const Field& f : record) {
        element += std::string(" ") + f.key + "=\"";
        if (const auto* n = std::get_if<long long>(&f.value))
            element += std::to_string(*n);
        else if (const auto* s = std::get_if<std::string>(&f.value))
            element += XmlEscaped(*s);
        else
            element += Joined(std::get<std::vector<int>>(f.value), ",");
        element += "\"";
    }
    return element + "/>\n";
}

/// "{"key": value, ...}"
std::string JsonObject(const Record& record)
{
    std::string object = "{";
    for (std::size_t i = 0; i < record.size(); ++i) {
        const Field& f = record[i];
        object += (i == 0 ? "\"" : ", \"") + std::string(f.key) + "\": ";
        if (const auto* n = std::get_if<long long>(&f.value))
            object += std::to_string(*n);
        else if (const auto* s = std::get_if<std::string>(&f.value))
            object += JsonString(*s);
        else
            object += "[" + Joined(std::get<std::vector<int>>(f.value), ", ") + "]";
    }
    return object + "}";
}

std::string Text(const BmFont& font)
{
    std::string out = TextLine("info", InfoRecord(font.info, true)) + TextLine("common", CommonRecord(font));
    for (std::size_t i = 0; i < font.pages.size(); ++i)
        out += TextLine("page", {{"id", static_cast<long long>(i)}, {"file", font.pages[i]}});
    out += TextLine("chars", {{"count", static_cast<long long>(font.chars.size())}});
    for (const BmFontChar& c : font.chars)
        out += TextLine("char", CharRecord(c));
    if (font.kernings) {
        out += TextLine("kernings", {{"count", static_cast<long long>(font.kernings->size())}});
        for (const BmFontKerning& k : *font.kernings)
            out += TextLine("kerning", KerningRecord(k));
    }
    return out;
}

std::string Xml(const BmFont& font)
{
    std::string out = "<?xml version=\"1.0\"?>\n<font>\n";
    out += XmlElement("  ", "info", InfoRecord(font.info, true)) + XmlElement("  ", "common", CommonRecord(font));
    out += "  <pages>\n";
    for (std::size_t i = 0; i < font.pages.size(); ++i)
        out += XmlElement("    ", "page", {{"id", static_cast<long long>(i)}, {"file", font.pages[i]}});
    out += "  </pages>\n  <chars count=\"" + std::to_string(font.chars.size()) + "\">\n";
    for (const BmFontChar& c : font.chars)
        out += XmlElement("    ", "char", CharRecord(c));
    out += "  </chars>\n";
    if (font.kernings) {
        out += "  <kernings count=\"" + std::to_string(font.kernings->size()) + "\">\n";
        for (const BmFontKerning& k : *font.kernings)
            out += XmlElement("    ", "kerning", KerningRecord(k));
        out += "  </kernings>\n";
    }
    return out + "</font>\n";
}

/// "[\n    item,\n    item\n  ]", or "[]".
template <class T, class Item>
std::string JsonArray(const std::vector<T>& items, Item item)
{
    if (items.empty())
        return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += "    " + item(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
    return out + "  ]";
}

std::string Json(const BmFont& font)
{
    std::string out = "{\n";
    out += "  \"info\": " + JsonObject(InfoRecord(font.info, false)) + ",\n";
    if (font.info.distanceRange > 0)
        out += "  \"distanceField\": " + JsonObject(DistanceFieldRecord(font.info)) + ",\n";
    out += "  \"common\": " + JsonObject(CommonRecord(font)) + ",\n";
    out += "  \"pages\": " + JsonArray(font.pages, JsonString) + ",\n";
    out += "  \"chars\": " + JsonArray(font.chars, [](const BmFontChar& c) { return JsonObject(CharRecord(c)); }) + ",\n";
    const std::vector<BmFontKerning> none;
    out += "  \"kernings\": "
        + JsonArray(font.kernings ? *font.kernings : none, [](const BmFontKerning& k) { return JsonObject(KerningRecord(k)); })
        + "\n}\n";
    return out;
}

} // namespace

std::string BmFontText(const BmFont& font, BmFontForm form)
{
    switch (form) {
    case BmFontForm::Text: return Text(font);
    case BmFontForm::Xml: return Xml(font);
    case BmFontForm::Json: return Json(font);
    }
    return {};
}

} // namespace engine
