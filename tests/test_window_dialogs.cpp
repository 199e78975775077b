// Inkcast.exe's dialogs and output folder picker on the system's own controls, under a
// real display: the program is started in this process as Inkcast.exe starts it. The
// picker's lists are driven through messages to their windows; the system's modal dialogs
// run their own loop, so a second thread finds each dialog and works its controls, as a
// user's picks and clicks reach them.

#include "FileCtrl.h"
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
#include <commdlg.h>
#include <dlgs.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct Unit1Probe {
    static const TFont* SelectedFont(const TForm1& f) { return f.SelectedFont; }
    static const std::string& ListFileName(const TForm1& f) { return f.ListFileName; }
};

namespace {

namespace fs = std::filesystem;
using platform::win32::Utf16Of;
using platform::win32::Utf8Of;

/// The texts of a combo box's list.
std::vector<std::string> ItemsOf(HWND combo)
{
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
        items.push_back(Utf8Of(text));
    }
    return items;
}

/// Picks the item `index` of a dialog's combo box as a user does: the selection moves and
/// the dialog hears of it.
void Pick(HWND dialog, int id, int index)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

/// Presses a dialog's button; returns once the dialog has handled it.
void PressButton(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

/// Works the next system dialog of this thread from a thread of its own: once the dialog
/// shows, `steps` run on it. A dialog still open five seconds after the steps is
/// cancelled, so that no test waits for ever; Done() says whether the steps ran and the
/// dialog then closed by itself.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(HWND)> steps)
        : owner_(GetCurrentThreadId()), thread_([this, steps = std::move(steps)] {
            const HWND dialog = Wait([this] { return Find(); });
            if (dialog == nullptr)
                return;
            steps(dialog);
            if (Wait([dialog]() -> HWND { return IsWindowVisible(dialog) ? nullptr : dialog; }) != nullptr)
                done_ = true;
            else
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        })
    {
    }
    ~DialogDriver()
    {
        if (thread_.joinable())
            thread_.join();
    }

    bool Done()
    {
        if (thread_.joinable())
            thread_.join();
        return done_;
    }

private:
    /// The visible dialog among the owner thread's windows, or null.
    HWND Find() const
    {
        HWND found = nullptr;
        EnumThreadWindows(
            owner_,
            [](HWND window, LPARAM param) -> BOOL {
                wchar_t className[16];
                GetClassNameW(window, className, 16);
                if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window))
                    return TRUE;
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    /// Asks `probe` until it gives a window, for five seconds at most.
    static HWND Wait(const std::function<HWND()>& probe)
    {
        for (int tries = 0; tries < 500; ++tries) {
            if (HWND window = probe())
                return window;
            Sleep(10);
        }
        return nullptr;
    }

    DWORD owner_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

/// The window program as Inkcast.exe starts it, its main window shown.
class WindowDialogs : public InkcastWindowTest {
protected:
    /// The system's full, long form of a folder's path, as the picker names it.
    static std::string FullPath(const std::string& path)
    {
        const std::wstring wide = Utf16Of(path);
        std::wstring full(MAX_PATH * 4, L'\0');
        full.resize(GetLongPathNameW(wide.c_str(), full.data(), static_cast<DWORD>(full.size())));
        return Utf8Of(full);
    }
};

TEST_F(WindowDialogs, ThePickerMovesByDoubleClickAndEnterAndOkWritesTheFolder)
{
    const std::string top = FullPath(dir.Utf8());
    for (const char* folder : {"Beta", "alpha", "Beta\\日本", "Beta\\Deep", "Gamma"})
        fs::create_directories(PathOfUtf8(top + "\\" + folder));
    Type(*Form1->SaveFolderNameEdit, top);
    Press(*Form1->SaveFolderButton);
    Application->ProcessMessages();
    ASSERT_TRUE(IsWindowVisible(Form2->Handle()));
    TDirectoryListBox& list = *Form2->DirectoryListBox;
    EXPECT_EQ(list.Directory(), top);
    EXPECT_EQ(Form2->DriveComboBox->Drive(), top.substr(0, 2));

    // The drive's root, each folder down to this one, then its subfolders by name
    // without regard to case.
    std::vector<std::string> expected {top.substr(0, 3)};
    for (const fs::path& part : PathOfUtf8(top).relative_path())
        expected.push_back(Utf8Of(part.wstring()));
    const std::size_t here = expected.size() - 1;
    for (const char* folder : {"alpha", "Beta", "Gamma"})
        expected.push_back(folder);
    ASSERT_EQ(list.Entries(), expected);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCURSEL, 0, 0), static_cast<LRESULT>(here));
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0), 16);

    // A double-click on "Beta" enters it.
    RECT item;
    SendMessageW(list.Handle(), LB_GETITEMRECT, here + 2, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 40, item.top + 4);
    SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
    SendMessageW(list.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
    ASSERT_EQ(list.Directory(), top + "\\Beta");
    EXPECT_EQ(list.Entries().back(), "日本");

    // Enter on "Deep" enters it, also through the form's dialog manager.
    ASSERT_EQ(list.Entries()[here + 2], "Deep");
    SendMessageW(list.Handle(), LB_SETCURSEL, here + 2, 0);
    SetFocus(list.Handle());
    PostMessageW(list.Handle(), WM_KEYDOWN, VK_RETURN, 0);
    Application->ProcessMessages();
    ASSERT_EQ(list.Directory(), top + "\\Beta\\Deep");

    Press(*Form2->OKButton);
    EXPECT_FALSE(IsWindowVisible(Form2->Handle()));
    EXPECT_EQ(Form1->SaveFolderNameEdit->Text(), top + "\\Beta\\Deep");

    // The drive's root is written with its separator.
    Press(*Form1->SaveFolderButton);
    SendMessageW(list.Handle(), LB_SETCURSEL, 0, 0);
    SendMessageW(list.Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(list.Entries().front(), top.substr(0, 3));
    Press(*Form2->OKButton);
    EXPECT_EQ(Form1->SaveFolderNameEdit->Text(), top.substr(0, 3));
}

TEST_F(WindowDialogs, TheDriveBoxListsThePrefixDrivesAndMovesTheList)
{
    TDriveComboBox& drives = *Form2->DriveComboBox;
    const std::vector<std::string> listed = drives.Drives();
    ASSERT_NE(std::find(listed.begin(), listed.end(), "C:"), listed.end());
    ASSERT_NE(std::find(listed.begin(), listed.end(), "Z:"), listed.end());
    // Each is shown by its lower-case letter, then the volume's label where it has one.
    const std::vector<std::string> shown = ItemsOf(drives.Handle());
    ASSERT_EQ(shown.size(), listed.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string letter {static_cast<char>(listed[i][0] - 'A' + 'a'), ':'};
        EXPECT_TRUE(shown[i] == letter || shown[i].starts_with(letter + " [")) << shown[i];
    }

    // Picking the other drive moves the list to that drive, and the program's own
    // choice raises the change too.
    const std::string other = drives.Drive() == "C:" ? "Z:" : "C:";
    const auto index = std::find(listed.begin(), listed.end(), other) - listed.begin();
    SendMessageW(drives.Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(Form2->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(drives.Handle()));
    EXPECT_EQ(drives.Drive(), other);
    EXPECT_EQ(Form2->DirectoryListBox->Drive(), other);
    const std::string back = other == "C:" ? "z" : "c";
    drives.SetDrive(back);
    EXPECT_EQ(Form2->DirectoryListBox->Drive(), drives.Drive());
    EXPECT_NE(drives.Drive(), other);
}

TEST_F(WindowDialogs, TheFontDialogsChoiceReachesTheFontDisplayAndTheJobsFont)
{
    std::string face;
    DialogDriver driver([&](HWND dialog) {
        const std::vector<std::string> faces = ItemsOf(GetDlgItem(dialog, cmb1));
        // IPAMincho, by the name the system lists it under in this code page.
        for (std::size_t i = 0; i < faces.size() && face.empty(); ++i) {
            if (faces[i] == "IPAMincho" || faces[i] == "IPA明朝") {
                face = faces[i];
                Pick(dialog, cmb1, static_cast<int>(i));
            }
        }
        const std::vector<std::string> sizes = ItemsOf(GetDlgItem(dialog, cmb3));
        const auto twelve = std::find(sizes.begin(), sizes.end(), "12");
        if (twelve != sizes.end())
            Pick(dialog, cmb3, static_cast<int>(twelve - sizes.begin()));
        PressButton(dialog, IDOK);
    });
    Press(*Form1->FontSettingButton);
    ASSERT_TRUE(driver.Done());
    ASSERT_FALSE(face.empty()) << "IPAMincho is not listed";
    EXPECT_EQ(Form1->FontFaceText->Caption(), "フォント名：" + face);
    EXPECT_EQ(Form1->FontSizeText->Caption(), "サイズ：12");
    const TFont* font = Unit1Probe::SelectedFont(*Form1);
    EXPECT_EQ(font, Form1->FontDialog1->Font());
    EXPECT_EQ(font->Name(), face);
    // 12 points at the layout's 96 pixels per inch.
    EXPECT_EQ(font->Height(), -16);
    EXPECT_EQ(font->Style(), 0u);
}

TEST_F(WindowDialogs, TheOpenDialogsConfirmedNameReachesTheListEdit)
{
    Type(*Form1->ListFileNameEdit, dir / "list.txt");
    DialogDriver driver([](HWND dialog) {
        HWND name = GetDlgItem(dialog, cmb13);
        if (name == nullptr)
            name = GetDlgItem(dialog, edt1);
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"新しい.txt"));
        PressButton(dialog, IDOK);
    });
    Press(*Form1->ListOpenButton);
    ASSERT_TRUE(driver.Done());
    // A name that does not exist yet, in an existing folder, is taken whole.
    const std::string chosen = FullPath(dir.Utf8()) + "\\新しい.txt";
    EXPECT_EQ(Form1->ListFileNameEdit->Text(), chosen);
    EXPECT_EQ(Unit1Probe::ListFileName(*Form1), chosen);
}

TEST_F(WindowDialogs, AnOpenDialogThatRefusesTheNameStaysOpenAndCancelKeepsTheOldName)
{
    TOpenDialog dialog;
    dialog.InitialDir = dir.Utf8();
    dialog.FileName = "before.txt";
    std::vector<std::string> asked;
    dialog.OnCanClose = [&](TObject*, bool& canClose) {
        asked.push_back(dialog.FileName);
        canClose = false;
    };
    std::atomic<bool> stayedOpen = false;
    DialogDriver driver([&](HWND window) {
        SendMessageW(GetDlgItem(window, cmb13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"refused.txt"));
        PressButton(window, IDOK);
        stayedOpen = IsWindowVisible(window) != FALSE;
        PressButton(window, IDCANCEL);
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_TRUE(driver.Done());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(asked, std::vector<std::string> {FullPath(dir.Utf8()) + "\\refused.txt"});
    EXPECT_EQ(dialog.FileName, "before.txt");
}

} // namespace
