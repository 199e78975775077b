// The standard streams and the console on Windows.
#include "Console.h"

#include "ConsoleText.h"
#include "Win32.h"

#include <iostream>
#include <shellapi.h>
#include <streambuf>

namespace platform {

namespace {

// GetStdHandle's handle is used as it is; INVALID_HANDLE_VALUE covers a value outside the three
// streams.
HANDLE HandleOf(StandardStream stream)
{
    switch (stream) {
    case StandardStream::Input: return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::Output: return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::Error: return ::GetStdHandle(STD_ERROR_HANDLE);
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool IsTerminal(StandardStream stream)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a stream redirected to a pipe or file
    // is not a terminal.
    return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

int TerminalColumns(StandardStream stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(HandleOf(stream), &info))
        return 0;
    // Width of the visible window, both ends inclusive: Left 0 and Right 119 give 120.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

SystemFile StandardFile(StandardStream stream)
{
    return win32::FileOf(HandleOf(stream));
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    // Rather than trusting argv, the wide command line is parsed again and each argument is
    // converted to UTF-8; argv is the fallback when parsing fails.
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::Utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

namespace {

/// The error stream's buffer: each write goes out at once, through WriteText.
class ErrorBuffer : public std::streambuf {
protected:
    // With no buffer set, each single character arrives here; eof is no character and is reported
    // as success.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        return win32::WriteText(HandleOf(StandardStream::Error), std::string_view(&character, 1)) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        // All or nothing: n when the write succeeds, else 0.
        return win32::WriteText(HandleOf(StandardStream::Error), std::string_view(text, static_cast<std::size_t>(n))) ? n : 0;
    }
};

} // namespace

void PrepareErrorStream()
{
    // Static, so that the buffer lives on for std::cerr after this returns.
    static ErrorBuffer buffer;
    std::cerr.rdbuf(&buffer);
}

} // namespace platform
