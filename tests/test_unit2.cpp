/*
 * Drives the folder picker (Form2) and the main window (Form1) the way a user would, with Google
 * Test running on an offscreen Qt platform. The Picker fixture builds its own folder trees and
 * swaps in a fake drive list and a message-box presenter that only records text. It moves the
 * current directory into start/ and creates both forms, and TearDown undoes each step in reverse.
 * The helpers reach the underlying Qt widgets so clicks and drive choices go through the same
 * signals as real input. The tests cover layout, icon, what OK and Cancel write into
 * SaveFolderNameEdit, per-drive folder memory, refreshing, and a job running while the picker
 * stays open.
 */
#include "CodePage.h"
#include "FileCtrl.h"
#include "MessageBox.h"
#include "Resources.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QIcon>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

// Gives the job test read access to TForm1's JobState, so it can poll until the state returns to
// jsIdle.
struct Unit1Probe {
    static int JobState(const TForm1& f) { return f.JobState; }
};

namespace {

// Casts each wrapper's Widget() to the Qt class it holds; these helpers are valid only while Form2
// exists.
QListWidget* ListWidget() { return static_cast<QListWidget*>(Form2->DirectoryListBox->Widget()); }
QComboBox* DriveBox() { return static_cast<QComboBox*>(Form2->DriveComboBox->Widget()); }

/// Double-clicks the folder list's entry `text`, as the user does.
void DoubleClick(const std::string& text)
{
    QListWidget* list = ListWidget();
    const auto items = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    // Exactly one entry must match, so a duplicate name fails too. ASSERT in a void helper returns
    // only from the helper, and the test then continues.
    ASSERT_EQ(items.size(), 1) << text;
    // The layout is forced and the item scrolled into view before its rectangle is read, so the
    // click lands on that row and not on stale geometry.
    list->doItemsLayout();
    list->scrollToItem(items.front());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
}

/// Picks `drive` in the drive box, as the user does.
void PickDrive(const std::string& drive)
{
    const int index = DriveBox()->findText(QString::fromStdString(drive));
    ASSERT_GE(index, 0) << drive;
    // setCurrentIndex emits the combo box's change signal, so the picker reacts as it would to a
    // user's choice.
    DriveBox()->setCurrentIndex(index);
}

/// The picker and the main window over a folder tree of their own: the program starts
/// in start/, and a second drive is mounted at drive/, next to a drive that cannot be
/// read.
class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The code page is set before any form is built.
        SetAnsiCodePage(932);
        for (const char* folder : {"start/sub", "start/.hidden", "start/Apple", "other/deep"})
            fs::create_directories(dir / folder);
        // A plain file and the .hidden folder sit in start/ so the tests can check that only
        // visible folders are listed.
        WriteBytes(dir / "start/file.txt", "");
        for (const char* folder : {"x/b", "x/A", "x/c"})
            fs::create_directories(drive / folder);
        start = dir / "start";
        gone = dir / "gone";
        // The third drive, `gone`, is never created, which makes it the unreadable drive. The
        // previous lister is kept so TearDown can put it back.
        previousDrives_ = SetDriveLister([this] { return std::vector<std::string> {"/", drive.Path().string(), gone}; });
        // Records every message and answers IDOK at once, so no dialog blocks a test and tests can
        // assert that nothing was reported.
        previousPresenter_ = SetMessageBoxPresenter([this](HWND, const std::string& text, const std::string&, UINT) {
            messages.push_back(text);
            return IDOK;
        });
        previousCwd_ = fs::current_path();
        // The picker opens at the current directory, so it must point at start/ before Form2 is
        // built.
        fs::current_path(start);
        Form1 = new TForm1(Application);
        Form1->DoCreate();
        Form2 = new TForm2(Application);
    }

    void TearDown() override
    {
        // Form2 is deleted before Form1 is destroyed, the reverse of creation; the cwd, presenter
        // and lister are restored afterwards.
        delete Form2;
        Form2 = nullptr;
        Form1->DoDestroy();
        delete Form1;
        Form1 = nullptr;
        fs::current_path(previousCwd_);
        SetMessageBoxPresenter(previousPresenter_);
        SetDriveLister(previousDrives_);
    }

    std::string Shown() const { return Form2->DirectoryListBox->Directory(); }

    TempDir dir;
    TempDir drive;
    std::string start;
    std::string gone;
    std::vector<std::string> messages;

private:
    DriveLister previousDrives_;
    MessageBoxPresenter previousPresenter_;
    fs::path previousCwd_;
};

} // namespace

TEST_F(Picker, StartsHiddenAtTheCurrentDirectoryWithItsLayout)
{
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->Caption(), "出力フォルダの指定");
    EXPECT_EQ(Form2->ClientWidth(), 256);
    EXPECT_EQ(Form2->ClientHeight(), 256);
    struct Place {
        TControl* control;
        int left, top, width, height;
    };
    const Place places[] = {
        {Form2->DirectoryListBox.get(), 16, 48, 145, 193},
        {Form2->DriveComboBox.get(), 16, 8, 145, 18},
        {Form2->OKButton.get(), 168, 16, 75, 25},
        {Form2->CancelButton.get(), 168, 56, 75, 25},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
    EXPECT_EQ(Form2->OKButton->Caption(), "OK");
    EXPECT_EQ(Form2->CancelButton->Caption(), "キャンセル");

    // From the root down to the current folder, then its visible subfolders by name.
    EXPECT_EQ(Shown(), start);
    std::vector<std::string> expected {"/"};
    // relative_path drops the leading "/", so a start of /t/u/start yields "/", "t", "u", "start",
    // followed by the visible subfolders Apple and sub.
    for (const fs::path& part : fs::path(start).relative_path())
        expected.push_back(part.string());
    expected.insert(expected.end(), {"Apple", "sub"});
    EXPECT_EQ(Form2->DirectoryListBox->Entries(), expected);
    EXPECT_EQ(ListWidget()->sizeHintForRow(0), 16);
    EXPECT_EQ(ListWidget()->currentItem()->text(), "start");
    EXPECT_EQ(Form2->DriveComboBox->Drive(), "/");
    EXPECT_EQ(Form2->DriveComboBox->Drives(), (std::vector<std::string> {"/", drive.Path().string(), gone}));
}

TEST_F(Picker, BothWindowsCarryTheApplicationIconInItsTwoSizes)
{
    // The icon set is installed here, after both forms exist, so both windows must pick it up.
    Application->SetIcon({std::begin(kIconImages), std::end(kIconImages)});
    for (const TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2)})
        EXPECT_EQ(form->Client()->windowIcon().availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
}

TEST_F(Picker, OkWritesTheFolderTheListShows)
{
    struct Case {
        const char* name;
        std::function<void()> move;
        std::string written;
    };
    // The root of another drive is written with a trailing slash: a drive at /t/d gives "/t/d/",
    // while the system root stays "/".
    const Case cases[] = {
        {"without moving", [] {}, start},
        {"into a subfolder", [] { DoubleClick("sub"); }, start + "/sub"},
        {"up to the root", [] { DoubleClick("/"); }, "/"},
        {"on another drive's root", [&] { PickDrive(drive.Path().string()); }, drive.Path().string() + "/"},
        {"in a folder of another drive", [&] { PickDrive(drive.Path().string()); DoubleClick("x"); },
         drive / "x"},
    };
    for (const Case& c : cases) {
        // A fresh Form2 for each case stops the drive and folder remembered by one case from
        // leaking into the next.
        delete Form2;
        Form2 = new TForm2(Application);
        // An empty edit names no folder, so the picker opens wherever it already is, at start/.
        Form1->SaveFolderNameEdit->SetText("");
        Form1->SaveFolderButton->Click();
        ASSERT_TRUE(Form2->Visible()) << c.name;
        c.move();
        Form2->OKButton->Click();
        EXPECT_FALSE(Form2->Visible()) << c.name;
        EXPECT_EQ(Form1->SaveFolderNameEdit->Text(), c.written) << c.name;
    }
    EXPECT_EQ(fs::current_path().string(), start) << "browsing leaves the current directory alone";
    EXPECT_TRUE(messages.empty());
}

TEST_F(Picker, CancelAndCloseLeaveTheEditAndTheListsWhereTheUserLeftThem)
{
    Form1->SaveFolderNameEdit->SetText("typed by hand");
    Form1->SaveFolderButton->Click();
    DoubleClick("sub");
    Form2->CancelButton->Click();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form1->SaveFolderNameEdit->Text(), "typed by hand");

    Form1->SaveFolderButton->Click();
    EXPECT_EQ(Shown(), start + "/sub");
    PickDrive(drive.Path().string());
    // Close follows a different path from Cancel, yet must also leave the edit untouched while
    // keeping the drive the user picked.
    Form2->Close();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form1->SaveFolderNameEdit->Text(), "typed by hand");

    Form1->SaveFolderButton->Click();
    // Reopening returns to the drive chosen before Close, at that drive's root.
    EXPECT_EQ(Shown(), drive.Path().string() + "/");
    EXPECT_EQ(Form2->DriveComboBox->Drive(), drive.Path().string());
}

TEST_F(Picker, ShowsThePresetFolderOfTheEditEvenWhenAlreadyOpen)
{
    Form1->SaveFolderNameEdit->SetText(dir / "other/deep");
    Form1->SaveFolderButton->Click();
    EXPECT_EQ(Shown(), dir / "other/deep");

    // Already open: the picker moves, onto the other drive, and its drive box follows.
    ASSERT_TRUE(Form2->Visible());
    Form1->SaveFolderNameEdit->SetText(drive / "x/A");
    Form1->SaveFolderButton->Click();
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Shown(), drive / "x/A") << "the list stays at the preset, not at the drive's last folder";
    EXPECT_EQ(Form2->DriveComboBox->Drive(), drive.Path().string());

    // A text that names no folder leaves the picker where it was.
    for (const std::string& text : {std::string(), dir / "missing", start + "/file.txt"}) {
        Form1->SaveFolderNameEdit->SetText(text);
        Form1->SaveFolderButton->Click();
        EXPECT_EQ(Shown(), drive / "x/A") << text;
    }
}

TEST_F(Picker, EachDriveKeepsItsFolderAndAnUnreadableDriveChangesNothing)
{
    PickDrive(drive.Path().string());
    EXPECT_EQ(Shown(), drive.Path().string() + "/");
    DoubleClick("x");
    EXPECT_EQ(Form2->DirectoryListBox->Entries(), (std::vector<std::string> {drive.Path().string(), "x", "A", "b", "c"}));

    // A drive set by code, not through the combo box, must still move the list.
    Form2->DriveComboBox->SetDrive("/");
    EXPECT_EQ(Shown(), start) << "a drive set by the program moves the list too";
    PickDrive(drive.Path().string());
    EXPECT_EQ(Shown(), drive / "x");

    // Picking the unreadable drive leaves both the list and the drive box on the previous drive,
    // and reports no message.
    PickDrive(gone);
    EXPECT_EQ(Shown(), drive / "x");
    EXPECT_EQ(Form2->DriveComboBox->Drive(), drive.Path().string());

    // A folder that cannot be read is not entered either.
    Form2->DirectoryListBox->SetDirectory(dir / "missing");
    EXPECT_EQ(Shown(), drive / "x");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Picker, ListsTheFoldersAsTheyAreNowEachTimeItIsShownAndAfterOk)
{
    // Searches the current entries by exact name.
    auto listed = [](const std::string& name) {
        const auto entries = Form2->DirectoryListBox->Entries();
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    };
    Form1->SaveFolderButton->Click();
    Form2->CancelButton->Click();
    fs::create_directory(start + "/made while hidden");
    Form1->SaveFolderButton->Click();
    EXPECT_TRUE(listed("made while hidden"));

    // Open behind the main window, then brought to the front again.
    Form1->Show();
    // Waiting for activation ensures the picker really sits behind the main window before the
    // button raises it again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Client()));
    fs::create_directory(start + "/made while open");
    Form1->SaveFolderButton->Click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2->Client()));
    EXPECT_TRUE(listed("made while open"));

    fs::create_directory(start + "/made before OK");
    Form2->OKButton->Click();
    EXPECT_TRUE(listed("made before OK"));

    // The folder shown has gone: the list shows the nearest folder above it.
    DoubleClick("sub");
    Form2->CancelButton->Click();
    // fs::remove deletes only empty directories; both folders here are empty.
    fs::remove(start + "/sub");
    fs::remove(start + "/made while hidden");
    Form1->SaveFolderButton->Click();
    EXPECT_EQ(Shown(), start);
    EXPECT_FALSE(listed("made while hidden"));
    EXPECT_FALSE(listed("sub"));
}

TEST_F(Picker, TheJobGoesOnWhileThePickerIsOpen)
{
    std::string list;
    // A hundred lines give the job enough work to still be running when the picker opens.
    for (int i = 0; i < 100; ++i)
        list += "x\n";
    WriteBytes(dir / "list.txt", list);
    Form1->ListFileNameEdit->SetText(dir / "list.txt");
    Form1->SaveFolderNameEdit->SetText(dir / "other");
    Form1->StartButton->Click();
    Form1->SaveFolderButton->Click();
    ASSERT_TRUE(Form2->Visible());

    // Polls every 5 ms and quits once the job is idle, with a 20 s single shot as a cap so a stuck
    // job cannot hang the suite.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Unit1Probe::JobState(*Form1) == jsIdle)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(Unit1Probe::JobState(*Form1), jsIdle);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "処理が完了しました");
    // The job finishing must not close the picker.
    EXPECT_TRUE(Form2->Visible());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The last argument 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The application object must exist before any fixture builds a form, so it is made before
    // RUN_ALL_TESTS.
    TApplication app(argc, argv);
    app.SetTitle("Inkcast");
    return RUN_ALL_TESTS();
}
