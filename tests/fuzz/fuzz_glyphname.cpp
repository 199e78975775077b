// Naming a glyph file: a name is never empty, holds no "/" or NUL, is not "." or "..",
// and its file stays inside its folder.

#include "CodePage.h"
#include "GlyphName.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    SetAnsiCodePage((data[0] & 1) ? 1252 : 932);
    // A Character, as the list reader makes one: a byte that is not NUL, and after a lead
    // byte a second that is not NUL either. What follows is the folder text.
    const std::size_t length = IsDBCSLeadByte(data[1]) ? 2 : 1;
    if (size < 1 + length || data[1] == 0 || (length == 2 && data[2] == 0))
        return 0;
    const std::string character(reinterpret_cast<const char*>(data) + 1, length);
    const std::string folder(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
    const auto path = engine::GlyphFilePath(folder, "/lists/list.txt", character);
    if (!path)
        return 0;
    const std::string prefix = folder.empty() ? "/lists/" : (folder.back() == '/' ? folder : folder + "/");
    if (path->compare(0, prefix.size(), prefix) != 0)
        std::abort();
    const std::string name = path->substr(prefix.size());
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        std::abort();
    return 0;
}
