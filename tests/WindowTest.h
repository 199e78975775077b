#pragma once
// The window program on Windows, started in the test's process as Inkcast.exe starts it,
// with its executable in a test folder of its own (where its work file goes) and its main
// window shown; and how a user's typing and clicks reach its controls' windows.

#include "Forms.h"
#include "Startup.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "windows/Win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class InkcastWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(argc, argv);
        Application->SetExeName(dir / "Inkcast.exe");
        StartInkcast();
        Application->MainForm()->Show();
        Application->ProcessMessages();
    }

    void TearDown() override { app.reset(); }

    /// Types `text` into an edit as the system sets a window's text.
    static void Type(TEdit& edit, const std::string& text)
    {
        const std::wstring wide = platform::win32::Utf16Of(text);
        SendMessageW(edit.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }

    static void Press(TButton& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }

    int argc = 1;
    char name[12] = "Inkcast.exe";
    char* argv[2] = {name, nullptr};
    TempDir dir;
    std::unique_ptr<TApplication> app;
};
