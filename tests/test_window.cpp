// Inkcast.exe's window on the system's own controls, under a real display: the program is
// started in this process as Inkcast.exe starts it, and driven through messages to its
// controls' windows, as a user's clicks and typing reach them. Message boxes are the
// system's modal ones: a second thread finds each, reads it and presses its button.

#include "ComCtrls.h"
#include "Forms.h"
#include "Startup.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowTest.h"
#include "windows/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <commctrl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using platform::win32::Utf16Of;
using platform::win32::Utf8Of;

namespace {

std::string TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8Of(text);
}

/// A window's rectangle in its parent's client coordinates, as the system places it.
RECT PlaceOf(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

/// Answers the message boxes of this process's window program from a thread of its own:
/// each box's text is kept, its OK, or else its No, is pressed, then `after` is called.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void()> after = {})
        : after_(std::move(after))
        , thread_([this] {
            while (!stop_) {
                HWND box = OurBox();
                if (box == nullptr) {
                    Sleep(10);
                    continue;
                }
                std::string text;
                EnumChildWindows(
                    box,
                    [](HWND child, LPARAM param) -> BOOL {
                        wchar_t className[16];
                        GetClassNameW(child, className, 16);
                        auto& found = *reinterpret_cast<std::string*>(param);
                        if (lstrcmpiW(className, L"Static") == 0 && found.empty())
                            found = TextOf(child);
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&text));
                {
                    std::lock_guard lock(mutex_);
                    texts_.push_back(text);
                }
                HWND button = GetDlgItem(box, IDOK);
                if (button == nullptr)
                    button = GetDlgItem(box, IDNO);
                SendMessageW(button, BM_CLICK, 0, 0);
                while (!stop_ && IsWindow(box))
                    Sleep(10);
                if (after_)
                    after_();
            }
        })
    {
    }

    ~BoxAnswerer()
    {
        stop_ = true;
        thread_.join();
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    /// A message box of this process (tests may run side by side) that is showing, or null.
    static HWND OurBox()
    {
        HWND found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                wchar_t className[16];
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                if (process != GetCurrentProcessId() || !IsWindowVisible(window)
                    || GetClassNameW(window, className, 16) == 0 || lstrcmpW(className, L"#32770") != 0
                    || TextOf(window) != "Inkcast")
                    return TRUE;
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::function<void()> after_;
    std::thread thread_;
};

/// The window program as Inkcast.exe starts it, and a job run through its message loop.
class Window : public InkcastWindowTest {
protected:
    /// Runs the message loop as Run does, until `done` holds; false when ten seconds
    /// pass first.
    static bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Application->ProcessMessages();
            if (Application->DoIdle())
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }

    /// Names the list (in the test folder, with `bytes`) and the output folder "out".
    void UseList(const std::string& bytes)
    {
        WriteBytes(dir / "list.txt", bytes);
        fs::create_directory(dir.Path() / "out");
        Type(*Form1->ListFileNameEdit, dir / "list.txt");
        Type(*Form1->SaveFolderNameEdit, dir / "out");
    }

    /// The files in the output folder: their names (UTF-8) and first two bytes.
    std::map<std::string, std::string> Outputs() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.Path() / "out")) {
            const std::u8string name = entry.path().filename().u8string();
            std::ifstream in(entry.path(), std::ios::binary);
            char head[2] = {};
            in.read(head, 2);
            files[std::string(name.begin(), name.end())] = std::string(head, static_cast<std::size_t>(in.gcount()));
        }
        return files;
    }

    bool Idle() const { return Form1->StartButton->Enabled() && !Form1->CancelButton->Enabled(); }
};

TEST_F(Window, BothWindowsAreLaidOutInTheirClientPixelsWithTheirTextsAndStates)
{
    struct Form {
        TForm* form;
        std::string caption;
        int left, top, width, height;
        bool visible, minimizeBox, dialogFrame;
    };
    const Form forms[] = {
        {Form1, "Inkcast", 278, 225, 320, 240, true, true, false},
        {Form2, "出力フォルダの指定", 301, 259, 256, 256, false, false, true},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.caption);
        HWND window = f.form->Handle();
        EXPECT_EQ(TextOf(window), f.caption);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, f.width);
        EXPECT_EQ(client.bottom, f.height);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, f.left);
        EXPECT_EQ(frame.top, f.top);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, f.visible);
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, f.minimizeBox);
        EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
        EXPECT_EQ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0, f.dialogFrame);
        // The application's icon, from the executable's resources, small and large.
        for (const auto& [which, size] : {std::pair {ICON_SMALL, 16}, std::pair {ICON_BIG, 32}}) {
            auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
            ICONINFO info {};
            ASSERT_TRUE(icon != nullptr && GetIconInfo(icon, &info)) << size;
            BITMAP picture {};
            GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
            EXPECT_EQ(picture.bmWidth, size);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    }

    struct Control {
        TControl* control;
        int left, top, width, height;
        std::string text;
        bool enabled;
    };
    // A height or width of -1 is the control's own: the static texts fit their text and
    // the drop-down list its font.
    const Control controls[] = {
        {Form1->ParseCheckBox.get(), 40, 0, 185, 17, "リストの中の全ての文字を抽出", true},
        {Form1->ListOpenButton.get(), 40, 24, 97, 25, "文字リスト指定...", true},
        {Form1->ListFileNameEdit.get(), 152, 24, 161, 20, "", true},
        {Form1->SaveFolderButton.get(), 40, 56, 97, 25, "出力フォルダ...", true},
        {Form1->SaveFolderNameEdit.get(), 152, 56, 161, 20, "", true},
        {Form1->FontSettingButton.get(), 40, 96, 97, 25, "フォント設定...", true},
        {Form1->FontFaceText.get(), 152, 96, -1, -1, "フォント名：ＭＳ Ｐゴシック", true},
        {Form1->FontSizeText.get(), 152, 120, -1, -1, "サイズ：9", true},
        {Form1->StartButton.get(), 40, 144, 97, 25, "Start!", true},
        {Form1->CancelButton.get(), 176, 144, 97, 25, "Cancel", false},
        {Form1->ProgressLabel.get(), 136, 184, 33, 12, "", true},
        {Form1->ProgressBar1.get(), 8, 200, 305, 32, "", true},
        {Form2->DriveComboBox.get(), 16, 8, 145, -1, "", true},
        {Form2->DirectoryListBox.get(), 16, 48, 145, 193, "", true},
        {Form2->OKButton.get(), 168, 16, 75, 25, "OK", true},
        {Form2->CancelButton.get(), 168, 56, 75, 25, "キャンセル", true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.left) + "," + std::to_string(c.top));
        HWND window = c.control->Handle();
        const RECT place = PlaceOf(window);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        if (c.width >= 0) {
            EXPECT_EQ(place.right - place.left, c.width);
        }
        if (c.height >= 0) {
            EXPECT_EQ(place.bottom - place.top, c.height);
        }
        if (c.control != Form2->DriveComboBox.get()) {
            EXPECT_EQ(TextOf(window), c.text);
        }
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.enabled);
    }
    EXPECT_EQ(SendMessageW(Form1->ParseCheckBox->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(Form1->ProgressBar1->Handle(), PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(Form1->ProgressBar1->Handle(), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(Form1->ProgressBar1->Handle(), PBM_GETPOS, 0, 0), 0);

    // A static text is as large as its text in the form's font.
    HWND face = Form1->FontFaceText->Handle();
    HDC dc = GetDC(face);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(face, WM_GETFONT, 0, 0)));
    const std::wstring faceText = Utf16Of(TextOf(face));
    SIZE extent {};
    GetTextExtentPoint32W(dc, faceText.c_str(), static_cast<int>(faceText.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(face, dc);
    const RECT facePlace = PlaceOf(face);
    EXPECT_GT(extent.cx, 0);
    EXPECT_EQ(facePlace.right - facePlace.left, extent.cx);
    EXPECT_EQ(facePlace.bottom - facePlace.top, extent.cy);

    // Every control speaks the form's font, named in full whatever the ANSI code page.
    for (const Control& c : controls) {
        LOGFONTW font {};
        ASSERT_NE(GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(c.control->Handle(), WM_GETFONT, 0, 0)),
                             sizeof font, &font),
                  0)
            << c.text;
        EXPECT_EQ(Utf8Of(font.lfFaceName), "ＭＳ Ｐゴシック") << c.text;
        EXPECT_EQ(font.lfHeight, -12) << c.text;
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET) << c.text;
    }

    // Tab goes through the controls in the order the form gives.
    const std::vector<TControl*> tabOrder = {
        Form1->ParseCheckBox.get(),      Form1->ListOpenButton.get(), Form1->ListFileNameEdit.get(),
        Form1->SaveFolderButton.get(),   Form1->SaveFolderNameEdit.get(), Form1->FontSettingButton.get(),
        Form1->StartButton.get(),        Form1->ParseCheckBox.get(),
    };
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        EXPECT_EQ(GetNextDlgTabItem(Form1->Handle(), tabOrder[i]->Handle(), FALSE), tabOrder[i + 1]->Handle()) << i;
    // The shown window, once active, has the focus on the first control in the Tab order.
    // (Another program that tests run beside may hold the foreground: the window is made
    // the active one of its own thread.)
    SetActiveWindow(Form1->Handle());
    EXPECT_EQ(GetFocus(), Form1->ParseCheckBox->Handle());
    // The Tab key itself, through the application's message loop.
    SetFocus(Form1->SaveFolderNameEdit->Handle());
    ASSERT_EQ(GetFocus(), Form1->SaveFolderNameEdit->Handle());
    PostMessageW(Form1->SaveFolderNameEdit->Handle(), WM_KEYDOWN, VK_TAB, 0);
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), Form1->FontSettingButton->Handle());
}

TEST_F(Window, AJobRunsInTheMessageLoopToItsClosingMessageAndWritesItsBitmaps)
{
    // The program's own loop runs the job; closing the main window once the closing
    // message is answered ends the loop, as a user closing it does.
    HWND main = Form1->Handle();
    BoxAnswerer boxes([main] { PostMessageW(main, WM_CLOSE, 0, 0); });
    // あ, い, う and あ again, in code page 932.
    UseList("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n\x82\xA0\r\n");
    Press(*Form1->StartButton);
    EXPECT_FALSE(Form1->StartButton->Enabled());
    EXPECT_TRUE(Form1->CancelButton->Enabled());
    EXPECT_EQ(TextOf(Form1->ProgressLabel->Handle()), "1/3");
    // A loop that never ends is closed after a while, so that the test fails instead.
    std::atomic<bool> ended = false;
    std::thread watchdog([&] {
        for (int waited = 0; !ended && waited < 20000; waited += 10)
            Sleep(10);
        if (!ended)
            PostMessageW(main, WM_CLOSE, 0, 0);
    });
    Application->Run();
    ended = true;
    watchdog.join();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string> {"処理が完了しました"});
    using Files = std::map<std::string, std::string>;
    EXPECT_EQ(Outputs(), (Files {{"あ.bmp", "BM"}, {"い.bmp", "BM"}, {"う.bmp", "BM"}}));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(TextOf(Form1->ProgressLabel->Handle()), "");
    EXPECT_FALSE(IsWindowVisible(main));
}

TEST_F(Window, CancelStopsTheJobWithoutAMessageOrItsBitmaps)
{
    BoxAnswerer boxes;
    UseList("\x82\xA0\r\n\x82\xA2\r\n\x82\xA4\r\n");
    Press(*Form1->StartButton);
    ASSERT_TRUE(Form1->CancelButton->Enabled());
    Press(*Form1->CancelButton);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    // Time for a message box that should not come.
    Sleep(200);
    Application->ProcessMessages();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(Outputs().empty());
    EXPECT_EQ(TextOf(Form1->ProgressLabel->Handle()), "");
}

TEST_F(Window, AMissingListIsRefusedWithItsMessage)
{
    BoxAnswerer boxes;
    Type(*Form1->ListFileNameEdit, dir / "missing.txt");
    Press(*Form1->StartButton);
    ASSERT_TRUE(RunUntil([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string> {"リストファイルを開けません"});
    EXPECT_TRUE(Idle());
}

} // namespace
