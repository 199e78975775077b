/*
 * Hands the box to the installed presenter when there is one; otherwise prints "caption: text" to
 * standard error and answers with the first button.
 */
#include "MessageBox.h"

#include <cstdio>

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons != MB_OK && buttons != MB_YESNO)
        return 0;
    // A null text or caption becomes an empty string, so neither the presenter nor the
    // standard-error fallback is given a null.
    const std::string t = text ? text : "";
    const std::string c = caption ? caption : "";
    if (const MessageBoxPresenter& presenter = CurrentMessageBoxPresenter())
        return presenter(owner, t, c, type);
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
    return buttons == MB_YESNO ? IDYES : IDOK;
}
