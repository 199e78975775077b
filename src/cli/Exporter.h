#pragma once
/// The export job of inkcast-export: the window's job without its pacing, with
/// progress, a dry run, a manifest and a summary.

#include "Options.h"

#include <iosfwd>

namespace cli {

/// Runs the export that `config` describes. Messages and progress go to `err` (progress
/// only when `progress` is set), the dry run's lines and a "-" manifest to `out`.
/// Returns the exit status.
int RunExport(const Config& config, std::ostream& out, std::ostream& err, bool progress);

/// Prints the faces that can be used, "@" forms included, one a line.
int ListFonts(std::ostream& out);

} // namespace cli
