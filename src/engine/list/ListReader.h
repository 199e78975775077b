#pragma once
/// Reading the character list: the first Character of a line, and one step of
/// collecting Characters from the list file in either reading mode.
///
/// Character: one character of the list as a NUL-terminated byte string of one byte,
/// or of two when the first is a lead byte of the ANSI code page; in a list read with
/// wide Characters (WideCharacter.h), also the wide mark and one UTF-8 sequence.

#include "CrtStream.h"

#include <cstddef>

namespace engine {

/// Capacity of the buffer that holds one Character.
constexpr int kCharacterBufferSize = 32;
/// Capacity of the line buffer, the closing NUL included.
constexpr int kLineBufferSize = 512;

/// GetFirstChar: copies the first Character of `line` that is not a space, tab or LF
/// into `out` (capacity `outSize`), NUL-terminated; looks at no more than `lineSize`
/// bytes and stops at a NUL; with `wide`, a wide Character is one. False when the line
/// holds no Character.
bool GetFirstChar(char* out, int outSize, const char* line, int lineSize, bool wide = false);

/// Whether the Character is the full-width space (the bytes 0x81 0x40), which is never
/// collected nor drawn.
bool IsFullWidthSpace(const char* character);

/// Whether a list never collects the Character: the full-width space, or a wide
/// Character that is a space (General Category Zs).
bool IsListSpace(const char* character);

/// The most blanks that one step in every-character mode passes over.
constexpr std::size_t kBlanksPerStep = 64 * 1024;

/// What one reading step met.
enum class ReadOutcome {
    End,       ///< the end of the list: nothing was taken
    Nothing,   ///< a line without a Character, a full-width space, or only blanks
    Character, ///< a Character, placed in the caller's buffer
};

/// One step of reading the list: in line mode one line (or 511-byte piece of a longer
/// line) into `lineBuffer` and its first Character; in every-character mode the blanks
/// (space, tab, LF, NUL) before the next Character and that Character, or only the next
/// kBlanksPerStep blanks when that many come first. `lineBuffer` holds kLineBufferSize
/// bytes and `character` kCharacterBufferSize. With `wide`, the list holds wide
/// Characters too.
ReadOutcome ReadListStep(crt::Stream* list, bool everyCharacter, char* lineBuffer, char* character, bool wide = false);

} // namespace engine
