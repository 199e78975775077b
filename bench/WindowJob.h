#pragma once
// The window's export job, driven by the message loop as a user's Start! click drives it
// (on Linux under Qt's offscreen platform): the main window made, its list, output folder
// and font set, Start! clicked, and the loop run until the job ends with a message, which
// is answered instead of waiting for a click. The ANSI code page is the caller's to set.

#include "Forms.h"
#include "MessageBox.h"
#include "Unit1.h"

#include <cstdlib>
#include <string>
#include <vector>

class WindowJob {
public:
    WindowJob(int& argc, char** argv) : app_(argc, argv)
    {
        app_.Initialize();
        app_.SetTitle("Inkcast");
        app_.CreateForm(Form1);
        // An OK message (the closing one, or one that refuses the job) ends the run; the
        // question whether a UTF-8 list is read as UTF-8 is answered yes.
        SetMessageBoxPresenter([this](HWND, const std::string& text, const std::string&, UINT type) {
            messages_.push_back(text);
            if (type == MB_YESNO)
                return IDYES;
            ended_ = true;
            Application->Terminate();
            return IDOK;
        });
    }

    /// Runs one job on `list` into `folder` in `face` at `pixels` pixels; returns once it
    /// has ended with a message.
    void Run(const std::string& list, const std::string& folder, const std::string& face, int pixels)
    {
        Form1->ListFileNameEdit->SetText(list);
        Form1->SaveFolderNameEdit->SetText(folder);
        Form1->FontDialog1->Font()->SetName(face);
        Form1->FontDialog1->Font()->SetHeight(-pixels);
        // A job refused at Start! has ended before the loop runs.
        ended_ = false;
        Form1->StartButton->Click();
        if (!ended_)
            app_.Run();
    }

    /// The messages the job has shown, in order.
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    /// Set before the application is made, which reads it on Linux; unless the caller set
    /// another platform.
    struct Offscreen {
        Offscreen()
        {
            static char setting[] = "QT_QPA_PLATFORM=offscreen";
            if (std::getenv("QT_QPA_PLATFORM") == nullptr)
                putenv(setting);
        }
    } offscreen_;
    TApplication app_;
    std::vector<std::string> messages_;
    bool ended_ = false;
};
