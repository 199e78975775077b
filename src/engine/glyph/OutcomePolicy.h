#pragma once
/// What each outcome of a glyph means to an export, decided once for the window and
/// inkcast-export: whether the Character has a file, which count of the summary it adds
/// to, whether its file could not be had, whether the export stops, and the word the
/// manifest gives it.

#include "GlyphOutput.h"

#include <string>
#include <system_error>

namespace engine {

/// The count of an export's summary that an outcome adds to.
enum class Tally {
    Written, ///< files written (in a dry run, to be written)
    None,    ///< none: gathered into a file written when the export ends, or stopped it
    NoInk,   ///< drawn without ink, or not drawn for want of metrics
    Lacking, ///< lacking from the face, and passed over
    NoName,  ///< no file name can be made for it
    Failed,  ///< its file could not be had or written
};

/// Why a file could not be had.
enum class Fault {
    None,
    Memory, ///< its bytes could not be had
    Write,  ///< it could not be written
};

/// How an export treats one outcome.
struct OutcomePolicy {
    /// Whether the Character has a file: written, to be written, or gathered into one.
    bool file;
    Tally tally;
    Fault fault;
    /// Whether the export stops: no later Character can have its file either (the
    /// output folder is gone, or a glyph is larger than an atlas page).
    bool stops;
};

/// PolicyOf: how an export treats `outcome`.
OutcomePolicy PolicyOf(GlyphOutcome outcome);

/// OutcomeWord: the manifest's word for `outcome`, with `error` for a file that could not
/// be written; a dry run's files are "to write".
std::string OutcomeWord(GlyphOutcome outcome, const std::error_code& error, bool dryRun);

} // namespace engine
