/*
 * Writes the program's UTF-8 text to a Windows handle. WriteText asks GetConsoleMode whether the
 * handle is a console: if not, WriteBytes sends the bytes unchanged. If so, the bytes held back
 * from the previous call on that handle go in front of the new ones, UnendedTail finds an
 * unfinished UTF-8 sequence at the end to hold back again, and WriteConsole sends the rest as
 * UTF-16. The held-back tails sit in one map behind a mutex, so that calls on a console are taken
 * one at a time.
 */
#include "ConsoleText.h"

#include "Win32.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform::win32 {

namespace {

/// How many bytes at the end of `text` begin a UTF-8 sequence that does not end there.
std::size_t UnendedTail(std::string_view text)
{
    // At most three bytes back, since a four-byte sequence missing only its last byte has its lead
    // three back. For a text ending E2 82, the lead E2 is found at back 2 and wants length 3, so 2
    // bytes are held; for one ending E2 82 AC, the lead at back 3 is complete, so 0.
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
        // Chunks of at most 2^30 bytes keep the count within a DWORD; a write that puts nothing
        // counts as failure instead of looping.
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(handle, bytes.data() + done, asked, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

bool WriteConsole(HANDLE handle, std::string_view utf8)
{
    const std::wstring wide = Utf16Of(utf8);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD put = 0;
        // At most 2^14 UTF-16 units go to each WriteConsoleW call.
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
    // The first call on a handle makes an empty tail for it.
    std::string& tail = owed[handle];
    std::string text = tail + std::string(utf8);
    const std::size_t unended = UnendedTail(text);
    tail = text.substr(text.size() - unended);
    text.resize(text.size() - unended);
    // When everything was held back, the text is empty and the loop writes nothing, returning
    // true.
    return WriteConsole(handle, text);
}

} // namespace platform::win32
