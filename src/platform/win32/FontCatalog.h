#pragma once
/// The installed faces as the program names them: the system's, which GDI finds by any of
/// their names (English or localised) in the ANSI code page.

#include "FaceNames.h"

#include <optional>
#include <string>
#include <string_view>

/// LogFontFaceName: the bytes of LOGFONTA.lfFaceName for a font named `name` (UTF-8,
/// "@" kept): its form in the ANSI code page. Nothing when the name cannot be held in 31
/// bytes of the ANSI code page, so that no font is ever made under a cut name.
std::optional<std::string> LogFontFaceName(std::string_view name);
