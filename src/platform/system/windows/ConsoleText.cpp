#include "ConsoleText.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform::win32 {

std::string Utf8Of(const wchar_t* text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

namespace {

/// How many bytes at the end of `text` begin a UTF-8 sequence that does not end there.
std::size_t UnendedTail(std::string_view text)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool WriteBytes(HANDLE handle, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD put = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(handle, bytes.data() + done, asked, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

bool WriteConsole(HANDLE handle, std::string_view utf8)
{
    if (utf8.empty())
        return true;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD put = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1u << 14));
        if (!::WriteConsoleW(handle, wide.data() + done, asked, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

bool WriteText(HANDLE handle, std::string_view utf8)
{
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode))
        return WriteBytes(handle, utf8);
    // What a console was last left owing, by console handle.
    static std::mutex lock;
    static std::map<HANDLE, std::string> owed;
    const std::lock_guard<std::mutex> held(lock);
    std::string& tail = owed[handle];
    std::string text = tail + std::string(utf8);
    const std::size_t unended = UnendedTail(text);
    tail = text.substr(text.size() - unended);
    text.resize(text.size() - unended);
    return WriteConsole(handle, text);
}

} // namespace platform::win32
