#pragma once
/// MessageBoxA: the system's modal message box owned by a window, its texts in UTF-8 as
/// every text of the program is. A program that must not wait for a user (a benchmark,
/// a script's run of the window's job) installs a presenter that answers in its place.

#include "MessageBoxPresenter.h"
#include "WinTypes.h"

/// MessageBoxA for UTF-8 texts (MessageBoxW): shows `text` with `caption` and the buttons
/// and icon of `type` (MB_OK, MB_YESNO, MB_ICONERROR, ...), owned by `owner`, and waits
/// until the user closes it. Returns the button pressed (IDOK, IDYES, IDNO, ...), or 0
/// when no box could be shown. With a presenter installed, the presenter answers.
int MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type);

// <windows.h> declares MessageBoxA with these same parameters, reading the texts as bytes
// of the ANSI code page, where UTF-8 text would be garbled. The program's calls go to the
// UTF-8 version above instead, mapped by name as <windows.h> itself maps MessageBox to its
// A or W form.
#define MessageBoxA MessageBoxUtf8
