// The atlas's descriptors with names of any bytes: each form parses back with the tests'
// strict reader of that form (Descriptors.h), every number as it was written, and every
// name as it was where the form can hold it (UTF-8, and for XML its characters), else a
// name that is still UTF-8.
//
// Input: a byte of flags (bits 0-1 the pages, 0 to 3; bit 2 kerning pairs), then the
// face's name and each page's name, each a length byte and its bytes, then the numbers of
// the chars and kernings, 9 bytes a char then 3 a kerning pair, at most 8 of each.

#include "BmFont.h"
#include "CodePage.h"
#include "Descriptors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Left() const { return size_ - at_; }
    int Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int Signed() { return static_cast<std::int8_t>(Byte()); }
    std::string Name()
    {
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(Byte()), Left());
        std::string name(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return name;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

[[noreturn]] void Fail(const std::string& what, const std::string& text)
{
    std::fprintf(stderr, "%s in:\n%s\n", what.c_str(), text.c_str());
    std::abort();
}

/// Whether `form` writes `name` as it is.
bool Kept(const std::string& name, engine::BmFontForm form)
{
    if (!IsUtf8(name))
        return false;
    if (form != engine::BmFontForm::Xml)
        return true;
    const std::vector<char32_t> points = CodePoints(name);
    return std::all_of(points.begin(), points.end(), IsXmlChar);
}

void CheckName(const std::string& written, const std::string& read, engine::BmFontForm form, const std::string& text)
{
    if (Kept(written, form) ? read != written : !IsUtf8(read))
        Fail("the name \"" + written + "\" read back as \"" + read + "\"", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const int flags = in.Byte();
    engine::BmFont font;
    font.info = engine::BmFontInfo{in.Name(), 24, (flags & 8) != 0, (flags & 16) != 0, (flags & 32) != 0, 1, 2};
    font.common = engine::BmFontCommon{26, 21, 256, 128};
    for (int page = 0; page < (flags & 3); ++page)
        font.pages.push_back(in.Name());
    while (in.Left() >= 9 && font.chars.size() < 8) {
        std::uint32_t id = 0;
        for (int k = 0; k < 3; ++k)
            id = id << 8 | static_cast<std::uint32_t>(in.Byte());
        font.chars.push_back(engine::BmFontChar{id, in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Signed(), in.Signed(), in.Byte(),
                                                 static_cast<int>(font.chars.size() % 4)});
    }
    if (flags & 4) {
        font.kernings.emplace();
        while (in.Left() >= 3 && font.kernings->size() < 8)
            font.kernings->push_back(engine::BmFontKerning{static_cast<std::uint32_t>(in.Byte()), static_cast<std::uint32_t>(in.Byte()),
                                                           in.Signed()});
    }

    struct Form {
        engine::BmFontForm form;
        Descriptor (*read)(const std::string&);
    } const forms[] = {
        {engine::BmFontForm::Text, ReadText},
        {engine::BmFontForm::Xml, ReadXml},
        {engine::BmFontForm::Json, ReadJson},
    };
    for (const Form& f : forms) {
        const std::string text = engine::BmFontText(font, f.form);
        Descriptor d;
        try {
            d = f.read(text);
        } catch (const DescriptorError& e) {
            Fail(std::string("not read back: ") + e.what(), text);
        }
        CheckName(font.info.face, d.info.at("face"), f.form, text);
        if (d.info.at("padding") != "1,1,1,1" || d.info.at("spacing") != "2,2" || d.common.at("pages") != std::to_string(font.pages.size()))
            Fail("other info or common fields", text);
        if (d.pages.size() != font.pages.size())
            Fail("other pages", text);
        for (std::size_t i = 0; i < font.pages.size(); ++i)
            CheckName(font.pages[i], d.pages[i], f.form, text);
        if (d.chars.size() != font.chars.size())
            Fail("other chars", text);
        for (std::size_t i = 0; i < font.chars.size(); ++i) {
            const engine::BmFontChar& c = font.chars[i];
            const std::map<std::string, int> expected = {{"id", static_cast<int>(c.id)}, {"x", c.x}, {"y", c.y}, {"width", c.width},
                                                         {"height", c.height}, {"xoffset", c.xoffset}, {"yoffset", c.yoffset},
                                                         {"xadvance", c.xadvance}, {"page", c.page}, {"chnl", 15}};
            if (d.chars[i] != expected)
                Fail("a char read back otherwise", text);
        }
        // The text and XML forms have kernings only when they were asked for; JSON always.
        const std::vector<engine::BmFontKerning> none;
        const std::vector<engine::BmFontKerning>& kernings = font.kernings ? *font.kernings : none;
        if (d.kernings.has_value() != (font.kernings.has_value() || f.form == engine::BmFontForm::Json)
            || (d.kernings && d.kernings->size() != kernings.size()))
            Fail("other kernings", text);
        for (std::size_t i = 0; i < kernings.size(); ++i) {
            const engine::BmFontKerning& k = kernings[i];
            const std::map<std::string, int> expected = {
                {"first", static_cast<int>(k.first)}, {"second", static_cast<int>(k.second)}, {"amount", k.amount}};
            if ((*d.kernings)[i] != expected)
                Fail("a kerning pair read back otherwise", text);
        }
    }
    return 0;
}
