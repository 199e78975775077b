#pragma once
// The BMFont descriptors of inkcast-export's atlas read back by readers of the tests' own,
// one for each form (text, XML, JSON), into one Descriptor whatever the form, so that the
// tests compare the forms field by field. The readers check what each form requires as
// they go (a count that matches its records, the XML's frame, strict JSON).

#include "TempDir.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// A JSON value as the descriptor uses them: objects, arrays, strings and integers.
struct Json {
    enum class Kind { Number, String, Array, Object } kind = Kind::Number;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json& operator[](const std::string& key) const
    {
        for (const auto& [name, value] : members) {
            if (name == key)
                return value;
        }
        throw std::runtime_error("no member " + key);
    }
    bool Has(const std::string& key) const
    {
        return std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    }
};

/// Reads strict JSON (of the kinds above); throws at the first thing that is not.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    Json Document()
    {
        Json value = Value();
        Space();
        if (i_ != s_.size())
            Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(what + " at " + std::to_string(i_)); }
    void Space()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    void Expect(char c)
    {
        Space();
        if (i_ >= s_.size() || s_[i_] != c)
            Fail(std::string("expected ") + c);
        ++i_;
    }
    std::string String()
    {
        Expect('"');
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (static_cast<unsigned char>(s_[i_]) < 0x20)
                Fail("a control character in a string");
            if (s_[i_] == '\\') {
                ++i_;
                if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\\'))
                    out += s_[i_++];
                else if (s_.compare(i_, 3, "u00") == 0 && i_ + 5 <= s_.size())
                    out += static_cast<char>(std::stoi(s_.substr(i_ + 3, 2), nullptr, 16)), i_ += 5;
                else
                    Fail("an escape");
            } else {
                out += s_[i_++];
            }
        }
        Expect('"');
        return out;
    }
    Json Value()
    {
        Space();
        Json v;
        if (i_ >= s_.size())
            Fail("no value");
        if (s_[i_] == '{') {
            v.kind = Json::Kind::Object;
            ++i_;
            Space();
            if (s_[i_] == '}')
                return ++i_, v;
            do {
                std::string key = String();
                Expect(':');
                v.members.emplace_back(std::move(key), Value());
                Space();
            } while (i_ < s_.size() && s_[i_] == ',' && ++i_);
            Expect('}');
        } else if (s_[i_] == '[') {
            v.kind = Json::Kind::Array;
            ++i_;
            Space();
            if (s_[i_] == ']')
                return ++i_, v;
            do {
                v.items.push_back(Value());
                Space();
            } while (i_ < s_.size() && s_[i_] == ',' && ++i_);
            Expect(']');
        } else if (s_[i_] == '"') {
            v.kind = Json::Kind::String;
            v.text = String();
        } else {
            std::size_t used = 0;
            v.number = std::stoll(s_.substr(i_, 24), &used);
            i_ += used;
        }
        return v;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

/// A descriptor read back, whatever its form: its fields as text ("2,2,2,2" for a list of
/// numbers), its chars and kernings as numbers.
struct Descriptor {
    std::map<std::string, std::string> info;
    std::map<std::string, std::string> common;
    std::vector<std::string> pages;
    std::vector<std::map<std::string, int>> chars;
    std::optional<std::vector<std::map<std::string, int>>> kernings;
};

inline std::map<std::string, int> DescriptorNumbers(const std::map<std::string, std::string>& fields)
{
    std::map<std::string, int> numbers;
    for (const auto& [key, value] : fields)
        numbers[key] = std::stoi(value);
    return numbers;
}

/// Files a record by its tag; "page" by its id, which must come in order.
inline void FileRecord(Descriptor& d, const std::string& tag, const std::map<std::string, std::string>& fields)
{
    if (tag == "info") {
        d.info = fields;
    } else if (tag == "common") {
        d.common = fields;
    } else if (tag == "page") {
        EXPECT_EQ(fields.at("id"), std::to_string(d.pages.size()));
        d.pages.push_back(fields.at("file"));
    } else if (tag == "char") {
        d.chars.push_back(DescriptorNumbers(fields));
    } else if (tag == "kernings") {
        d.kernings.emplace();
    } else if (tag == "kerning") {
        d.kernings.value().push_back(DescriptorNumbers(fields));
    }
}

/// The text form: a tag, then key=value fields, a text value quoted.
inline Descriptor ReadText(const std::string& text)
{
    Descriptor d;
    std::istringstream lines(text);
    std::map<std::string, int> counts;
    for (std::string line; std::getline(lines, line);) {
        std::size_t i = line.find(' ');
        const std::string tag = line.substr(0, i);
        std::map<std::string, std::string> fields;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ')
                ++i;
            const std::size_t equals = line.find('=', i);
            const std::string key = line.substr(i, equals - i);
            std::size_t end;
            if (line[equals + 1] == '"') {
                end = line.find('"', equals + 2) + 1;
                fields[key] = line.substr(equals + 2, end - equals - 3);
            } else {
                end = std::min(line.find(' ', equals), line.size());
                fields[key] = line.substr(equals + 1, end - equals - 1);
            }
            i = end;
        }
        if (tag == "chars" || tag == "kernings")
            counts[tag] = std::stoi(fields.at("count"));
        FileRecord(d, tag, fields);
    }
    EXPECT_EQ(counts["chars"], static_cast<int>(d.chars.size()));
    if (d.kernings) {
        EXPECT_EQ(counts["kernings"], static_cast<int>(d.kernings->size()));
    }
    return d;
}

/// The XML form: elements with attributes, in <font>.
inline Descriptor ReadXml(const std::string& text)
{
    Descriptor d;
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<font>\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("</font>\n"));
    const std::regex element(R"(<(\w+)((?:\s+\w+="[^"]*")*)\s*/?>)");
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    for (auto e = std::sregex_iterator(text.begin(), text.end(), element); e != std::sregex_iterator(); ++e) {
        std::map<std::string, std::string> fields;
        const std::string attributes = (*e)[2];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute); a != std::sregex_iterator(); ++a)
            fields[(*a)[1]] = std::regex_replace(std::regex_replace(std::string((*a)[2]), std::regex("&quot;"), "\""), std::regex("&amp;"), "&");
        FileRecord(d, (*e)[1], fields);
    }
    return d;
}

inline std::map<std::string, std::string> JsonFields(const Json& object)
{
    std::map<std::string, std::string> fields;
    for (const auto& [key, value] : object.members) {
        if (value.kind == Json::Kind::Array) {
            std::string joined;
            for (const Json& item : value.items)
                joined += (joined.empty() ? "" : ",") + std::to_string(item.number);
            fields[key] = joined;
        } else {
            fields[key] = value.kind == Json::Kind::String ? value.text : std::to_string(value.number);
        }
    }
    return fields;
}

/// The JSON form: objects info and common, arrays pages, chars and kernings.
inline Descriptor ReadJson(const std::string& text)
{
    Descriptor d;
    const Json document = JsonReader(text).Document();
    d.info = JsonFields(document["info"]);
    d.common = JsonFields(document["common"]);
    for (const Json& page : document["pages"].items)
        d.pages.push_back(page.text);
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
