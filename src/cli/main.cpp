// inkcast-export: the command-line exporter.

#include "CodePage.h"
#include "Exporter.h"
#include "Interrupt.h"
#include "Options.h"

#include <iostream>
#include <malloc.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Every glyph allocates and frees buffers of its own size (its image, its file's
    // bytes), some of 100 KiB and more at large sizes. The allocator's defaults give
    // such blocks back to the system on every free, and each new glyph then faults its
    // pages in again; keeping them costs at most the largest glyph's memory.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    InitAnsiCodePageFromLocale();
    const cli::ParseResult parsed = cli::ParseCommandLine(argc, argv);
    if (!parsed.config)
        return parsed.exitStatus;
    if (parsed.config->listFonts)
        return cli::ListFonts(std::cout);
    cli::CatchStopSignals();
    return cli::RunExport(*parsed.config, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
