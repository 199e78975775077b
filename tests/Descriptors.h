#pragma once
// The BMFont descriptors of the atlas read back by strict readers of the tests' own, one
// for each form (text, XML, JSON), into one Descriptor whatever the form, so that the
// tests compare the forms field by field. Each reader throws DescriptorError at the first
// thing its form does not allow: bytes that are not UTF-8, a string not escaped as the
// form escapes it, a record out of its place, a count that does not match its records.
// The descriptors' fuzz target reads with them too, so they need no test framework.

#include "CodePage.h"
#include "TempDir.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What a reader found that its form does not allow.
struct DescriptorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Refuse(const std::string& what)
{
    throw DescriptorError(what);
}

/// Whether `text` is UTF-8 throughout, taken strictly.
inline bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const int length = Utf8Sequence(text.substr(i));
        if (length <= 0)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

/// Whether XML 1.0 can hold the character `c`, in its text or as a reference.
inline bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int HexDigit(char c)
{
    return IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

/// A whole number as the descriptors write them: a minus for a negative one, then
/// decimal digits without a leading zero.
inline bool IsInteger(std::string_view text)
{
    const std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    return !digits.empty() && digits.size() <= 10 && std::all_of(digits.begin(), digits.end(), IsDigit)
        && (digits[0] != '0' || digits.size() == 1);
}

/// A record's fields as the readers take them: a text, a number, or numbers joined by
/// commas ("2,2,2,2").
using DescriptorFields = std::map<std::string, std::string>;

/// A JSON value as the descriptor uses them: objects, arrays, strings and integers.
struct Json {
    enum class Kind { Number, String, Array, Object } kind = Kind::Number;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    /// An object's members: their keys, and their values in the same order.
    std::vector<std::string> keys;
    std::vector<Json> values;

    const Json& operator[](const std::string& key) const
    {
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end())
            Refuse("no member " + key);
        return values[static_cast<std::size_t>(found - keys.begin())];
    }
};

/// Reads strict JSON (of the kinds above); throws at the first thing that is not.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    Json Document()
    {
        if (!IsUtf8(s_))
            Refuse("JSON that is not UTF-8");
        Json value = Value();
        Space();
        if (i_ != s_.size())
            Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { Refuse(what + " at " + std::to_string(i_)); }
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void Space()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')
            ++i_;
    }
    void Expect(char c)
    {
        Space();
        if (i_ >= s_.size() || s_[i_] != c)
            Fail(std::string("expected ") + c);
        ++i_;
    }
    /// The four hex digits of a \u escape.
    char32_t Unit()
    {
        char32_t unit = 0;
        for (int k = 0; k < 4; ++k, ++i_) {
            const int digit = HexDigit(Peek());
            if (digit < 0)
                Fail("a \\u escape without four hex digits");
            unit = unit * 16 + static_cast<char32_t>(digit);
        }
        return unit;
    }
    std::string String()
    {
        Expect('"');
        std::string out;
        while (Peek() != '"') {
            if (i_ >= s_.size())
                Fail("a string without its end");
            if (static_cast<unsigned char>(s_[i_]) < 0x20)
                Fail("a control character in a string");
            if (s_[i_] != '\\') {
                out += s_[i_++];
                continue;
            }
            ++i_;
            const char e = Peek();
            ++i_;
            const std::string_view plain = "\"\\/", escaped = "bfnrt", meant = "\b\f\n\r\t";
            if (plain.find(e) != std::string_view::npos) {
                out += e;
            } else if (escaped.find(e) != std::string_view::npos) {
                out += meant[escaped.find(e)];
            } else if (e == 'u') {
                char32_t c = Unit();
                if (c >= 0xDC00 && c <= 0xDFFF)
                    Fail("a low surrogate alone");
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (s_.compare(i_, 2, "\\u") != 0)
                        Fail("a high surrogate alone");
                    i_ += 2;
                    const char32_t low = Unit();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a high surrogate alone");
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                }
                out += Utf8Of(c);
            } else {
                Fail("an escape");
            }
        }
        ++i_;
        return out;
    }
    Json Value()
    {
        Space();
        Json v;
        if (Peek() == '{') {
            v.kind = Json::Kind::Object;
            ++i_;
            Space();
            if (Peek() == '}')
                return ++i_, v;
            do {
                std::string key = String();
                if (std::find(v.keys.begin(), v.keys.end(), key) != v.keys.end())
                    Fail("the member " + key + " twice");
                Expect(':');
                v.keys.push_back(std::move(key));
                v.values.push_back(Value());
                Space();
            } while (Peek() == ',' && ++i_);
            Expect('}');
        } else if (Peek() == '[') {
            v.kind = Json::Kind::Array;
            ++i_;
            Space();
            if (Peek() == ']')
                return ++i_, v;
            do {
                v.items.push_back(Value());
                Space();
            } while (Peek() == ',' && ++i_);
            Expect(']');
        } else if (Peek() == '"') {
            v.kind = Json::Kind::String;
            v.text = String();
        } else {
            const std::size_t start = i_;
            while (Peek() == '-' || IsDigit(Peek()))
                ++i_;
            const std::string number = s_.substr(start, i_ - start);
            if (!IsInteger(number))
                Fail("no value");
            v.number = std::stoll(number);
        }
        return v;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

/// A descriptor read back, whatever its form: its fields as text ("2,2,2,2" for a list of
/// numbers), its chars and kernings as numbers.
struct Descriptor {
    DescriptorFields info;
    DescriptorFields common;
    std::vector<std::string> pages;
    std::vector<std::map<std::string, int>> chars;
    std::optional<std::vector<std::map<std::string, int>>> kernings;
    /// The JSON form's distanceField object, when it has one.
    std::optional<DescriptorFields> distanceField;
};

inline std::map<std::string, int> DescriptorNumbers(const DescriptorFields& fields)
{
    std::map<std::string, int> numbers;
    for (const auto& [key, value] : fields) {
        if (!IsInteger(value))
            Refuse("the field " + key + " is not a number: " + value);
        numbers[key] = std::stoi(value);
    }
    return numbers;
}

/// A record of the text form or an element of the XML form: its tag and its fields.
using DescriptorRecord = std::pair<std::string, DescriptorFields>;

/// The descriptor of records in the order both the text and the XML form keep: info,
/// common, each page by its id, chars with their count, each char, and kernings with
/// their count and each kerning when there are any.
inline Descriptor FromRecords(const std::vector<DescriptorRecord>& records)
{
    Descriptor d;
    std::size_t at = 0;
    const auto next = [&](const std::string& tag) -> const DescriptorFields* {
        if (at < records.size() && records[at].first == tag)
            return &records[at++].second;
        return nullptr;
    };
    const auto field = [](const DescriptorFields* fields, const std::string& key) {
        const auto found = fields->find(key);
        if (found == fields->end())
            Refuse("no field " + key);
        return found->second;
    };
    const auto count = [&](const DescriptorFields* fields) {
        const std::string n = field(fields, "count");
        if (!IsInteger(n))
            Refuse("a count that is not a number");
        return static_cast<std::size_t>(std::stoll(n));
    };
    const DescriptorFields* info = next("info");
    const DescriptorFields* common = next("common");
    if (info == nullptr || common == nullptr)
        Refuse("no info and common first");
    d.info = *info;
    d.common = *common;
    while (const DescriptorFields* page = next("page")) {
        if (field(page, "id") != std::to_string(d.pages.size()))
            Refuse("a page out of its order");
        d.pages.push_back(field(page, "file"));
    }
    const DescriptorFields* chars = next("chars");
    if (chars == nullptr)
        Refuse("no chars");
    while (const DescriptorFields* c = next("char"))
        d.chars.push_back(DescriptorNumbers(*c));
    if (d.chars.size() != count(chars))
        Refuse("a chars count that is not the number of chars");
    if (const DescriptorFields* kernings = next("kernings")) {
        d.kernings.emplace();
        while (const DescriptorFields* k = next("kerning"))
            d.kernings->push_back(DescriptorNumbers(*k));
        if (d.kernings->size() != count(kernings))
            Refuse("a kernings count that is not the number of kernings");
    }
    if (at != records.size())
        Refuse("the record " + records[at].first + " out of its place");
    return d;
}

/// The text form: a line a record, a tag and then key=value fields, a value a number,
/// numbers joined by commas, or a quoted string in which a quote and a backslash follow a
/// backslash and a control character is \xHH.
inline Descriptor ReadText(const std::string& text)
{
    if (!IsUtf8(text))
        Refuse("text that is not UTF-8");
    if (text.empty() || text.back() != '\n')
        Refuse("a last line without its end");
    const auto isName = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    std::vector<DescriptorRecord> records;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        std::size_t i = std::min(line.find(' '), line.size());
        DescriptorRecord record{std::string(line.substr(0, i)), {}};
        if (!isName(record.first))
            Refuse("a line without a tag: " + std::string(line));
        while (i < line.size()) {
            ++i; // the one space before a field
            const std::size_t equals = line.find('=', i);
            const std::string key(line.substr(i, equals - i));
            if (equals == std::string_view::npos || !isName(key) || record.second.count(key) > 0)
                Refuse("a field without a key of its own in: " + std::string(line));
            i = equals + 1;
            std::string value;
            if (i < line.size() && line[i] == '"') {
                for (++i;; ++i) {
                    if (i >= line.size())
                        Refuse("a quoted value without its end");
                    const auto c = static_cast<unsigned char>(line[i]);
                    if (c == '"')
                        break;
                    if (c < 0x20 || c == 0x7F)
                        Refuse("a control character in a quoted value");
                    if (c != '\\') {
                        value += line[i];
                        continue;
                    }
                    const char e = i + 1 < line.size() ? line[i + 1] : '\0';
                    if (e == '"' || e == '\\') {
                        value += e;
                        ++i;
                    } else if (e == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 && HexDigit(line[i + 3]) >= 0) {
                        const int byte = HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]);
                        if (byte >= 0x20 && byte != 0x7F)
                            Refuse("a \\x escape of a character that is not a control character");
                        value += static_cast<char>(byte);
                        i += 3;
                    } else {
                        Refuse("an escape in a quoted value");
                    }
                }
                ++i;
                if (i < line.size() && line[i] != ' ')
                    Refuse("a quoted value followed by more than a space");
            } else {
                const std::size_t stop = std::min(line.find(' ', i), line.size());
                value = line.substr(i, stop - i);
                i = stop;
                std::size_t from = 0;
                for (std::size_t comma; (comma = value.find(',', from)) != std::string::npos; from = comma + 1) {
                    if (!IsInteger(std::string_view(value).substr(from, comma - from)))
                        Refuse("a value that is not a number: " + value);
                }
                if (!IsInteger(std::string_view(value).substr(from)))
                    Refuse("a value that is not a number: " + value);
            }
            record.second[key] = value;
        }
        records.push_back(std::move(record));
    }
    return FromRecords(records);
}

/// Reads the XML that the descriptor is: the declaration, then elements with attributes
/// and nothing but white space between them; throws at the first thing that is not.
class XmlReader {
public:
    explicit XmlReader(const std::string& text) : s_(text) {}

    /// The elements in document order, each with its attributes; `root` must hold the
    /// others, each inside the element that may hold it (Children).
    std::vector<std::pair<std::string, DescriptorFields>> Elements(const std::string& root)
    {
        if (!IsUtf8(s_))
            Refuse("XML that is not UTF-8");
        const std::string declaration = "<?xml version=\"1.0\"?>";
        if (s_.compare(0, declaration.size(), declaration) != 0)
            Refuse("no XML declaration");
        i_ = declaration.size();
        Space();
        std::vector<std::pair<std::string, DescriptorFields>> elements;
        if (Element(elements) != root)
            Refuse("a root that is not " + root);
        Space();
        if (i_ != s_.size())
            Fail("more after the root element");
        return elements;
    }

private:
    /// The children an element may have: none for those not named here.
    static const std::vector<std::string>* Children(const std::string& name)
    {
        static const std::map<std::string, std::vector<std::string>> children = {
            {"font", {"info", "common", "pages", "chars", "kernings"}},
            {"pages", {"page"}},
            {"chars", {"char"}},
            {"kernings", {"kerning"}},
        };
        const auto found = children.find(name);
        return found == children.end() ? nullptr : &found->second;
    }

    [[noreturn]] void Fail(const std::string& what) const { Refuse(what + " at " + std::to_string(i_)); }
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool IsSpace() const { return Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'; }
    void Space()
    {
        while (IsSpace())
            ++i_;
    }
    std::string Name()
    {
        const std::size_t start = i_;
        while ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z'))
            ++i_;
        if (i_ == start)
            Fail("no name");
        return s_.substr(start, i_ - start);
    }
    /// A reference after its "&", to its ";".
    std::string Reference()
    {
        const std::size_t end = s_.find(';', i_);
        if (end == std::string::npos)
            Fail("a reference without its end");
        const std::string name = s_.substr(i_, end - i_);
        i_ = end + 1;
        static const std::map<std::string, std::string> entities = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        if (const auto found = entities.find(name); found != entities.end())
            return found->second;
        const bool hex = name.size() > 2 && name[0] == '#' && name[1] == 'x';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (name.size() < 2 || name[0] != '#' || digits.empty() || digits.size() > 6)
            Fail("an unknown reference &" + name + ";");
        char32_t c = 0;
        for (const char d : digits) {
            const int value = hex ? HexDigit(d) : IsDigit(d) ? d - '0' : -1;
            if (value < 0)
                Fail("a character reference that is not a number");
            c = c * (hex ? 16 : 10) + static_cast<char32_t>(value);
        }
        if (!IsXmlChar(c))
            Fail("a reference to a character that XML cannot hold");
        return Utf8Of(c);
    }
    std::string AttributeValue()
    {
        if (Peek() != '"')
            Fail("an attribute value without a quote");
        ++i_;
        std::string out;
        while (Peek() != '"') {
            if (i_ >= s_.size() || Peek() == '<')
                Fail("an attribute value without its end");
            if (Peek() == '&') {
                ++i_;
                out += Reference();
                continue;
            }
            const auto length = static_cast<std::size_t>(Utf8Sequence(std::string_view(s_).substr(i_)));
            const std::string c = s_.substr(i_, length);
            i_ += length;
            if (!IsXmlChar(CodePoints(c).front()))
                Fail("a character that XML cannot hold");
            // A white-space character itself is a space to a reader; a reference keeps it.
            out += c == "\t" || c == "\n" || c == "\r" ? std::string(" ") : c;
        }
        ++i_;
        return out;
    }
    /// An element and what it holds, appended to `elements`; its name.
    std::string Element(std::vector<std::pair<std::string, DescriptorFields>>& elements)
    {
        if (Peek() != '<')
            Fail("text where an element was due");
        ++i_;
        const std::string name = Name();
        DescriptorFields attributes;
        for (;;) {
            const bool spaced = IsSpace();
            Space();
            if (Peek() == '/' || Peek() == '>')
                break;
            if (!spaced)
                Fail("an attribute without a space before it");
            const std::string key = Name();
            if (Peek() != '=')
                Fail("an attribute without its value");
            ++i_;
            if (attributes.count(key) > 0)
                Fail("the attribute " + key + " twice");
            attributes[key] = AttributeValue();
        }
        elements.emplace_back(name, std::move(attributes));
        if (s_.compare(i_, 2, "/>") == 0) {
            i_ += 2;
            return name;
        }
        ++i_; // '>'
        const std::vector<std::string>* children = Children(name);
        for (;;) {
            Space();
            if (s_.compare(i_, 2, "</") == 0)
                break;
            const std::size_t at = i_;
            const std::string child = Element(elements);
            if (children == nullptr || std::find(children->begin(), children->end(), child) == children->end()) {
                i_ = at;
                Fail("the element " + child + " inside " + name);
            }
        }
        i_ += 2;
        if (Name() != name)
            Fail("the end of another element than " + name);
        Space();
        if (Peek() != '>')
            Fail("an end tag without its end");
        ++i_;
        return name;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

/// The XML form: elements with attributes in <font>; pages, chars and kernings hold
/// their records.
inline Descriptor ReadXml(const std::string& text)
{
    std::vector<DescriptorRecord> records;
    for (auto& [name, attributes] : XmlReader(text).Elements("font")) {
        if (name != "font" && name != "pages")
            records.emplace_back(name, std::move(attributes));
    }
    return FromRecords(records);
}

inline DescriptorFields JsonFields(const Json& object)
{
    if (object.kind != Json::Kind::Object)
        Refuse("a record that is not an object");
    DescriptorFields fields;
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        const std::string& key = object.keys[i];
        const Json& value = object.values[i];
        if (value.kind == Json::Kind::Array) {
            std::string joined;
            for (const Json& item : value.items) {
                if (item.kind != Json::Kind::Number)
                    Refuse("a list of more than numbers");
                joined += (joined.empty() ? "" : ",") + std::to_string(item.number);
            }
            fields[key] = joined;
        } else if (value.kind == Json::Kind::Object) {
            Refuse("an object inside a record");
        } else {
            fields[key] = value.kind == Json::Kind::String ? value.text : std::to_string(value.number);
        }
    }
    return fields;
}

/// The JSON form: objects info and common (and distanceField), arrays pages, chars and
/// kernings.
inline Descriptor ReadJson(const std::string& text)
{
    Descriptor d;
    const Json document = JsonReader(text).Document();
    const bool field = std::find(document.keys.begin(), document.keys.end(), "distanceField") != document.keys.end();
    if (document.kind != Json::Kind::Object || document.keys.size() != (field ? 6u : 5u))
        Refuse("a document that is not an object of info, common, pages, chars and kernings (and distanceField)");
    if (field)
        d.distanceField = JsonFields(document["distanceField"]);
    d.info = JsonFields(document["info"]);
    d.common = JsonFields(document["common"]);
    for (const Json& page : document["pages"].items) {
        if (page.kind != Json::Kind::String)
            Refuse("a page that is not a string");
        d.pages.push_back(page.text);
    }
    for (const Json& c : document["chars"].items)
        d.chars.push_back(DescriptorNumbers(JsonFields(c)));
    d.kernings.emplace();
    for (const Json& k : document["kernings"].items)
        d.kernings->push_back(DescriptorNumbers(JsonFields(k)));
    return d;
}

inline Descriptor ReadDescriptor(const std::string& path, const std::string& form)
{
    const std::string text = ReadBytes(path);
    return form == "json" ? ReadJson(text) : form == "xml" ? ReadXml(text) : ReadText(text);
}

inline std::string DescriptorName(const std::string& form)
{
    return form == "json" ? "font.json" : "font.fnt";
}
