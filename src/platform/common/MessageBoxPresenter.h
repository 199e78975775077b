#pragma once
/// Who answers MessageBoxA: the window layer's presenter on Linux, the system's own box on
/// Windows; a test, a benchmark or a script's run of the window's job installs one of its
/// own to answer in the user's place.

#include "WinTypes.h"

#include <functional>
#include <string>

/// Shows (or answers) one message box and returns the button pressed; texts are UTF-8.
using MessageBoxPresenter = std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;

/// Installs the presenter; returns the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

/// The presenter installed, null when there is none.
const MessageBoxPresenter& CurrentMessageBoxPresenter();
