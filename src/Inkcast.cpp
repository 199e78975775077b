// The entry point of the Inkcast window program.

#include "CodePage.h"
#include "Forms.h"
#include "SysUtils.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char** argv)
{
    InitAnsiCodePageFromLocale();
    TApplication app(argc, argv);
    try {
        Application->Initialize();
        Application->SetTitle("Inkcast");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
