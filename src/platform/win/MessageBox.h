#pragma once
/// MessageBoxA: a modal message box owned by a window. The box itself is drawn by a
/// presenter that the window layer installs; tests install their own to record what
/// would have been shown. Texts are UTF-8.

#include "MessageBoxPresenter.h"
#include "WinTypes.h"

/// MessageBoxA: shows `text` with `caption` and the buttons and icon of `type`, owned
/// by `owner`, and waits until the user closes it: IDOK for MB_OK, IDYES or IDNO for
/// MB_YESNO. Other buttons are not offered: 0, and nothing is shown. Without a presenter
/// the message goes to standard error and the first button's answer is returned.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
