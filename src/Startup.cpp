/*
 * Prepares the application object, then sets its title, icon and version, and creates the main
 * window before the folder picker.
 */
#include "Startup.h"

#include "Forms.h"
#include "Resources.h"
#include "SysUtils.h"
#include "Unit1.h"
#include "Unit2.h"

#include <iterator>

void StartInkcast()
{
    Application->Initialize();
    Application->SetTitle("Inkcast");
    Application->SetIcon({std::begin(kIconImages), std::end(kIconImages)});
    Application->SetVersion(kVersion);
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
}
