#pragma once
/// UTF-16 text for the system's wide-character (W) calls, whose WCHAR is a UTF-16 code
/// unit on every platform whatever its C++ type (char16_t here, wchar_t on Windows).

#include "WinTypes.h"

#include <string>

static_assert(sizeof(WCHAR) == sizeof(char16_t));

/// The code units of `text` as the W calls take them.
inline const WCHAR* WideText(const std::u16string& text)
{
    return reinterpret_cast<const WCHAR*>(text.data());
}
