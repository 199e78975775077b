#pragma once
/// Collecting the distinct Characters of a list, and taking them back from the work
/// file: the rules the window's first and third phases follow, which inkcast-export
/// follows too without a work file on disk.

#include "Classes.h"
#include "CrtStream.h"
#include "ListReader.h"

#include <optional>
#include <string>

namespace engine {

/// What one collecting step did.
enum class Collected {
    End,     ///< the end of the list: nothing was taken
    Nothing, ///< a line without a Character, or a full-width space
    Known,   ///< a Character that the list already holds
    New,     ///< a new Character, appended to the list
};

/// AddIfNew: appends `character` (a Character, NUL-terminated) to `list` unless an entry
/// compares equal to it under the list's comparison. True when it was appended.
bool AddIfNew(TStringList& list, const char* character);

/// CollectStep: one reading step of the list (ReadListStep, with `lineBuffer`,
/// `character` and `wide` as it takes them) whose Character, if any, is added to `list`
/// if new.
Collected CollectStep(crt::Stream* stream, bool everyCharacter, char* lineBuffer, char* character, TStringList& list,
                      bool wide = false);

/// WorkFileCharacter: the Character that the third phase takes from a line of the work
/// file (`line`, kLineBufferSize bytes): its first Character, never the full-width
/// space. False when the line gives none.
bool WorkFileCharacter(const char* line, char* character);

/// ReadBack: `character` as the third phase takes it back after the second wrote it to
/// the work file as the line "%s\n" in text mode: the same bytes, but for a lone lead
/// byte, which comes back with the LF behind it. Nothing when the line gives none.
std::optional<std::string> ReadBack(const std::string& character);

} // namespace engine
