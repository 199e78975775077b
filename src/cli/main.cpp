// inkcast-export: the command-line exporter.

#include "CodePage.h"
#include "Exporter.h"
#include "Interrupt.h"
#include "Options.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    InitAnsiCodePageFromLocale();
    const cli::ParseResult parsed = cli::ParseCommandLine(argc, argv);
    if (!parsed.config)
        return parsed.exitStatus;
    if (parsed.config->listFonts)
        return cli::ListFonts(std::cout);
    cli::CatchStopSignals();
    return cli::RunExport(*parsed.config, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
