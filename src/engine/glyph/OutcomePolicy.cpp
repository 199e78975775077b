/*
 * Maps each GlyphOutcome to how an export treats it and to the word its manifest shows. Two
 * switches run over the same outcomes. PolicyOf fills the fields in declaration order: file,
 * tally, fault, stops.
 */
#include "OutcomePolicy.h"

namespace engine {

OutcomePolicy PolicyOf(GlyphOutcome outcome)
{
    switch (outcome) {
    case GlyphOutcome::Written: return {true, Tally::Written, Fault::None, false};
    case GlyphOutcome::Gathered: return {true, Tally::None, Fault::None, false};
    // NoMetrics shares NoInk's tally here and its word in OutcomeWord.
    case GlyphOutcome::NoMetrics:
    case GlyphOutcome::NoInk: return {false, Tally::NoInk, Fault::None, false};
    case GlyphOutcome::Lacking: return {false, Tally::Lacking, Fault::None, false};
    case GlyphOutcome::NoName: return {false, Tally::NoName, Fault::None, false};
    case GlyphOutcome::OutOfMemory: return {false, Tally::Failed, Fault::Memory, false};
    case GlyphOutcome::Failed: return {false, Tally::Failed, Fault::Write, false};
    // FolderMissing is the only outcome with a fault that also stops the export; OutOfMemory and
    // Failed count a failure and go on.
    case GlyphOutcome::FolderMissing: return {false, Tally::Failed, Fault::Write, true};
    case GlyphOutcome::TooLarge:
    case GlyphOutcome::NoOutline: return {false, Tally::None, Fault::None, true};
    }
    // Reached only for a value outside the enumerators: no file, no count, no stop.
    return {false, Tally::None, Fault::None, false};
}

std::string OutcomeWord(GlyphOutcome outcome, const std::error_code& error, bool dryRun)
{
    switch (outcome) {
    case GlyphOutcome::Written: return dryRun ? "to write" : "written";
    case GlyphOutcome::Gathered: return "gathered";
    case GlyphOutcome::NoMetrics:
    case GlyphOutcome::NoInk: return "no ink";
    case GlyphOutcome::Lacking: return "lacking from the face";
    case GlyphOutcome::NoName: return "no file name";
    case GlyphOutcome::OutOfMemory: return "failed: not enough memory";
    case GlyphOutcome::TooLarge: return "too large for the atlas";
    case GlyphOutcome::NoOutline: return "no outline";
    case GlyphOutcome::Failed:
    // Only these two outcomes read error, so the others may pass any error_code.
    case GlyphOutcome::FolderMissing: return "failed: " + error.message();
    }
    return {};
}

} // namespace engine
