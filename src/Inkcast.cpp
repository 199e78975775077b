// The entry point of the Inkcast window program.

#include "CodePage.h"
#include "Forms.h"
#include "Startup.h"
#include "SysUtils.h"

int main(int argc, char** argv)
{
    InitAnsiCodePageFromLocale();
    TApplication app(argc, argv);
    try {
        StartInkcast();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
