// Takes the README's pictures of the two windows: run it under a display (xvfb-run -a)
// with the folder to write main-window.png and folder-picker.png into. The windows are
// started as the program starts them, with a list and an output folder filled in.

#include "CodePage.h"
#include "Forms.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    InitAnsiCodePageFromLocale();
    TApplication app(argc, argv);
    StartInkcast();

    Form1->ListFileNameEdit->SetText("/home/user/kana.txt");
    Form1->SaveFolderNameEdit->SetText("/usr/share/fonts");
    Form1->Show();
    Form1->SaveFolderButton->Click();

    bool saved = false;
    QTimer::singleShot(500, [&] {
        saved = Form1->Client()->grab().save(QString::fromStdString((folder / "main-window.png").string()))
            && Form2->Client()->grab().save(QString::fromStdString((folder / "folder-picker.png").string()));
        Application->Terminate();
    });
    QApplication::exec();
    if (!saved)
        std::fprintf(stderr, "cannot write the pictures into %s\n", folder.c_str());
    return saved ? 0 : 1;
}
