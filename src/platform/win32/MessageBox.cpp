/*
 * Routes each message box to an installed presenter, or else to MessageBoxW with UTF-16 texts.
 */
#include "MessageBox.h"

#include "windows/Win32.h"

int MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type)
{
    if (const MessageBoxPresenter& presenter = CurrentMessageBoxPresenter())
        return presenter(owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
    using platform::win32::Utf16Of;
    // Utf16Of's temporaries live until the call returns, and a null caption stays null for the
    // system's default title.
    return ::MessageBoxW(owner, Utf16Of(text != nullptr ? text : "").c_str(), caption != nullptr ? Utf16Of(caption).c_str() : nullptr,
                         type);
}
