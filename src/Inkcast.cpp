// The entry point of the Inkcast window program.

#include "CodePage.h"
#include "Forms.h"
#include "Resources.h"
#include "SysUtils.h"
#include "Unit1.h"
#include "Unit2.h"

#include <iterator>

int main(int argc, char** argv)
{
    InitAnsiCodePageFromLocale();
    TApplication app(argc, argv);
    try {
        Application->Initialize();
        Application->SetTitle("Inkcast");
        Application->SetIcon({std::begin(kIconImages), std::end(kIconImages)});
        Application->SetVersion(kVersion);
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
