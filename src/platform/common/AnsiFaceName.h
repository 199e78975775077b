#pragma once
/// The name that LOGFONTA holds for a face, shared by both systems' font catalogues.

#include "CodePage.h"
#include "Gdi.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The first of `names` that converts to the ANSI code page and fits, after `prefix`, in
/// LOGFONTA's face name; empty when none does.
inline std::string FittingAnsiName(const std::vector<std::string>& names, std::string_view prefix)
{
    for (const std::string& name : names) {
        const std::optional<std::string> ansi = Utf8ToAnsi(name);
        if (ansi && !ansi->empty() && prefix.size() + ansi->size() < static_cast<std::size_t>(LF_FACESIZE))
            return *ansi;
    }
    return {};
}
