/*
 * Drives the window form TForm1 through its whole job: checking the list, gathering its distinct
 * characters into a work file, then writing one bitmap per character. It does this by clicking the
 * form's buttons and calling Application->DoIdle, which runs one step at a time. The Job fixture
 * gives each test its own program folder and its own list folder. It also swaps in a message-box
 * presenter that records each text and answers questions with `answer`, and Unit1Probe reads the
 * form's private state. The binary also serves as the window program: main runs RunWindowWithAJob
 * when INKCAST_TEST_WINDOW_FOLDER is set, and StartWindowWithAJob re-executes the binary with it
 * set, so tests can probe, lock-check and signal a real window process.
 */
#include "CodePage.h"
#include "Kernel.h"
#include "MessageBox.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

// Static accessors onto TForm1's own members; the string ones hand back references, so they follow
// the form's later changes.
struct Unit1Probe {
    static int JobState(const TForm1& f) { return f.JobState; }
    static const std::string& WorkFileName(const TForm1& f) { return f.WorkFileName; }
    static const TStringList* CharList(const TForm1& f) { return f.CharList; }
    // True while any of the list, work or render file pointers is set; ExpectIdleLook requires all
    // three to be clear.
    static bool AnyStreamOpen(const TForm1& f) { return f.ListFile || f.WorkFile || f.RenderFile; }
    static const TFont* SelectedFont(const TForm1& f) { return f.SelectedFont; }
    static const std::string& ListFileName(const TForm1& f) { return f.ListFileName; }
};

namespace {

/// Names the folder of the window program that this test program runs as instead of its
/// tests (RunWindowWithAJob).
const char* const kWindowFolder = "INKCAST_TEST_WINDOW_FOLDER";

/// Runs this test program as the window program, with a job on `folder`/list.txt
/// (RunWindowWithAJob); its process id.
pid_t StartWindowWithAJob(const std::string& folder)
{
    // The child sets the variable and re-executes this binary, whose main then runs the window
    // instead of the tests; the parent only gets the pid.
    const pid_t child = fork();
    if (child == 0) {
        setenv(kWindowFolder, folder.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char* const argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
        execv("/proc/self/exe", argv);
        // Reached only when execv fails; _exit skips the atexit handlers and stream flushes that
        // fork copied from the test process.
        _exit(127);
    }
    // A failed fork gives -1 here, which the callers' ASSERT_GE(…, 0) catches.
    return child;
}

/// Whether the process `pid` holds a lock on `file`, as the kernel lists the locks.
bool Holds(pid_t pid, const fs::path& file)
{
    // Looks for the inode in the kernel's lock list, so a file that cannot be stat-ed (for
    // example, already deleted) counts as not held.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // A /proc/locks line reads like "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": pid 1234
    // and inode 5678 are found as " 1234 " and ":5678 ", with the spaces and colon keeping 12 from
    // matching 1234.
    const std::string owner = " " + std::to_string(pid) + " ";
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // Only flock locks are matched; a POSIX (fcntl) lock on the same file is not reported.
        if (line.find(" FLOCK ") != std::string::npos && line.find(owner) != std::string::npos
            && line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

/// The work files that jobs leave in the program's folder.
std::vector<fs::path> WorkFiles()
{
    std::vector<fs::path> out;
    // The parent folder of ExeName, which Job::SetUp points at programFolder, so each test sees
    // only its own work files.
    for (const auto& e : fs::directory_iterator(fs::path(Application->ExeName()).parent_path())) {
        const std::string name = e.path().filename().string();
        // Any name starting with "kw" and ending in ".tmp" is listed, including ones like
        // kwnotes.tmp that the start-up clean-up leaves alone.
        if (name.rfind("kw", 0) == 0 && e.path().extension() == ".tmp")
            out.push_back(e.path());
    }
    return out;
}

// The form's question when a list looks like UTF-8; the presenter expects MB_YESNO for this text
// and MB_OK for every other one.
const std::string kQuestion = "このリストは UTF-8 で書かれているようです。UTF-8 として読みますか？";

class Job : public ::testing::Test {
protected:
    void SetUp() override
    {
        // List bytes are read as code page 932 (Shift JIS), which the expected work files and
        // bitmap names rely on.
        SetAnsiCodePage(932);
        // The program's folder, where the work files go, is the test's own, so that tests
        // running side by side never see each other's.
        Application->SetExeName(programFolder / "inkcast");
        // Installed before the form exists, so its first message already comes here; the old
        // presenter is kept and restored in TearDown.
        previous_ = SetMessageBoxPresenter([this](HWND owner, const std::string& text, const std::string& caption, UINT type) {
            EXPECT_EQ(owner, form->Handle());
            EXPECT_EQ(caption, "Inkcast");
            EXPECT_EQ(type, text == kQuestion ? MB_YESNO : MB_OK) << text;
            messages.push_back(text);
            // Runs while the box would be open, so a test can sample the form's state at that
            // moment.
            if (onMessage)
                onMessage();
            // Questions get the fixture's `answer`, which defaults to IDNO; any other box is
            // acknowledged with IDOK.
            return type == MB_YESNO ? answer : IDOK;
        });
        // DoCreate must follow construction, and TearDown calls DoDestroy before delete, in the
        // same pairing the window program uses.
        form = new TForm1(Application);
        form->DoCreate();
    }

    void TearDown() override
    {
        form->DoDestroy();
        delete form;
        SetMessageBoxPresenter(previous_);
    }

    /// Writes `bytes` as the list and names it in the window.
    std::string UseList(const std::string& bytes)
    {
        // Always dir/list.txt, so a second call overwrites the first list; setting the edit's text
        // is what updates the form's list name.
        const std::string path = dir / "list.txt";
        WriteBytes(path, bytes);
        form->ListFileNameEdit->SetText(path);
        return path;
    }

    int State() const { return Unit1Probe::JobState(*form); }
    std::string Label() const { return form->ProgressLabel->Caption(); }

    /// Runs idle calls until one answers Done true; returns how many ran.
    int RunToIdle(int limit = 100000)
    {
        // The count includes the call that answered true; if none does, the result equals `limit`.
        int calls = 0;
        while (calls < limit) {
            ++calls;
            if (Application->DoIdle())
                break;
        }
        return calls;
    }

    /// Runs idle calls until the phase label reads `label`.
    void RunUntilLabel(const std::string& label)
    {
        // Gives up after 1000 steps; a failed ASSERT inside a helper only returns from the helper,
        // and the test goes on.
        for (int i = 0; i < 1000 && Label() != label; ++i)
            Application->DoIdle();
        ASSERT_EQ(Label(), label);
    }

    // How the form must look at rest: before any job, after one completes, after a cancel and
    // after a refused start.
    void ExpectIdleLook()
    {
        EXPECT_EQ(State(), jsIdle);
        EXPECT_TRUE(form->StartButton->Enabled());
        EXPECT_FALSE(form->CancelButton->Enabled());
        EXPECT_EQ(Label(), "");
        EXPECT_EQ(form->ProgressBar1->Position(), 0);
        EXPECT_FALSE(Unit1Probe::AnyStreamOpen(*form));
        EXPECT_EQ(Unit1Probe::CharList(*form), nullptr);
    }

    TempDir programFolder;
    TempDir dir;
    TForm1* form = nullptr;
    std::vector<std::string> messages;
    // Called by the presenter for each message; tests set it to sample the progress bar while a
    // message is showing.
    std::function<void()> onMessage;
    /// The answer to a question.
    int answer = IDNO;

private:
    // The presenter that was in place before SetUp, put back so that later tests get the default
    // one.
    MessageBoxPresenter previous_;
};

} // namespace

TEST_F(Job, WindowStartsIdleWithItsFontShown)
{
    ExpectIdleLook();
    EXPECT_EQ(form->Caption(), "Inkcast");
    EXPECT_EQ(form->ClientWidth(), 320);
    EXPECT_EQ(form->ClientHeight(), 240);
    EXPECT_EQ(form->FontFaceText->Caption(), "フォント名：ＭＳ Ｐゴシック");
    EXPECT_EQ(form->FontSizeText->Caption(), "サイズ：9");
    EXPECT_EQ(Unit1Probe::SelectedFont(*form), form->FontDialog1->Font());
    EXPECT_EQ(form->FontDialog1->Options, static_cast<unsigned>(fdForceFontExist | fdLimitSize));
    EXPECT_EQ(form->FontDialog1->Device, fdScreen);
    EXPECT_EQ(form->FontDialog1->MinFontSize, 8);
    EXPECT_EQ(form->FontDialog1->MaxFontSize, 200);
    EXPECT_EQ(form->ListOpenDialog->Options, static_cast<unsigned>(ofHideReadOnly | ofPathMustExist | ofEnableSizing));
    EXPECT_FALSE(form->ParseCheckBox->Checked());
    EXPECT_EQ(form->ParseCheckBox->Caption(), "リストの中の全ての文字を抽出");
    struct Place {
        TControl* control;
        int left, top, width, height;
    };
    // Left, top, width and height of each control, as laid out in the form.
    const Place places[] = {
        {form->ParseCheckBox.get(), 40, 0, 185, 17},      {form->ListOpenButton.get(), 40, 24, 97, 25},
        {form->ListFileNameEdit.get(), 152, 24, 161, 20}, {form->SaveFolderButton.get(), 40, 56, 97, 25},
        {form->SaveFolderNameEdit.get(), 152, 56, 161, 20}, {form->FontSettingButton.get(), 40, 96, 97, 25},
        {form->StartButton.get(), 40, 144, 97, 25},       {form->CancelButton.get(), 176, 144, 97, 25},
        {form->ProgressLabel.get(), 136, 184, 33, 12},    {form->ProgressBar1.get(), 8, 200, 305, 32},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
}

TEST_F(Job, ListEditKeepsTheListFileNameInStep)
{
    form->ListFileNameEdit->SetText("/some/where/list.txt");
    EXPECT_EQ(Unit1Probe::ListFileName(*form), "/some/where/list.txt");
    form->ListFileNameEdit->SetText("");
    EXPECT_EQ(Unit1Probe::ListFileName(*form), "");
}

// Each refused start must show exactly one message, leave the form idle and create no work file.
TEST_F(Job, StartRefusesBadInputsAndChangesNothing)
{
    WriteBytes(dir / "list.txt", "a\n");
    WriteBytes(dir / "file", "");
    struct Case {
        const char* name;
        std::string list;
        std::string folder;
        const char* message;
    };
    const Case cases[] = {
        {"empty list path", "", "", "リストファイルを開けません"},
        {"missing list", dir / "missing.txt", "", "リストファイルを開けません"},
        {"list is a folder", dir.Path().string(), "", "リストファイルを開けません"},
        {"missing output folder", dir / "list.txt", dir / "missing", "出力先フォルダが存在しないフォルダです"},
        {"output folder is a file", dir / "list.txt", dir / "file", "出力先フォルダが存在しないフォルダです"},
    };
    // A FIFO is refused before it is opened, which would wait for a writer.
    ::mkfifo((dir / "fifo").c_str(), 0600);
    const std::string fifo = dir / "fifo";
    // Pipes and devices get a message that names the path and says why; the output folder stays as
    // the window started, blank.
    const Case streams[] = {
        {"FIFO", fifo, "", nullptr},
        {"device", "/dev/zero", "", nullptr},
    };
    // Taken once, so no refusal in either loop may add a kw*.tmp file.
    const auto before = WorkFiles();
    for (const auto& c : streams) {
        messages.clear();
        form->ListFileNameEdit->SetText(c.list);
        form->StartButton->Click();
        EXPECT_EQ(messages, std::vector<std::string> {"リストファイルを開けません\n" + c.list
                                                      + "\n通常のファイルではありません（パイプ、FIFO、デバイスは読めません）"})
            << c.name;
        ExpectIdleLook();
        EXPECT_EQ(WorkFiles(), before) << c.name;
    }
    // With an empty output folder the list is checked first; a bad list wins over any folder
    // fault.
    for (const auto& c : cases) {
        messages.clear();
        form->ListFileNameEdit->SetText(c.list);
        form->SaveFolderNameEdit->SetText(c.folder);
        form->StartButton->Click();
        EXPECT_EQ(messages, std::vector<std::string> {c.message}) << c.name;
        ExpectIdleLook();
        EXPECT_EQ(Unit1Probe::WorkFileName(*form), "") << c.name;
        EXPECT_EQ(WorkFiles(), before) << c.name;
    }
}

TEST_F(Job, RunsItsThreePhasesAndLeavesTheDistinctCharactersInTheWorkFile)
{
    // あ, A, "  b", あ, A: leading blanks are dropped and repeats kept once in first-seen order, so
    // phase 2 holds 3 characters and the work file reads あ, A, b with CRLF endings.
    UseList("\x82\xA0\nA\n  b\n\x82\xA0\nA\n");
    form->StartButton->Click();
    EXPECT_EQ(State(), jsRunning);
    EXPECT_EQ(Label(), "1/3");
    EXPECT_FALSE(form->StartButton->Enabled());
    EXPECT_TRUE(form->CancelButton->Enabled());
    const std::string workFile = Unit1Probe::WorkFileName(*form);
    EXPECT_TRUE(fs::exists(workFile));

    // The character list exists only in phase 2; it is freed by the time phase 3 writes the
    // bitmaps.
    RunUntilLabel("2/3");
    ASSERT_NE(Unit1Probe::CharList(*form), nullptr);
    EXPECT_EQ(Unit1Probe::CharList(*form)->Count(), 3);
    RunUntilLabel("3/3");
    EXPECT_EQ(Unit1Probe::CharList(*form), nullptr);
    EXPECT_FALSE(form->StartButton->Enabled());

    int barDuringMessage = -1;
    // The bar is sampled inside the completion message and must stand at 100 then, before the form
    // resets it.
    onMessage = [&] { barDuringMessage = form->ProgressBar1->Position(); };
    RunToIdle();
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました"});
    EXPECT_EQ(barDuringMessage, 100);
    ExpectIdleLook();
    EXPECT_EQ(ReadBytes(workFile), "\x82\xA0\r\nA\r\nb\r\n");
}

TEST_F(Job, ProgressFollowsEachPhase)
{
    // Bytes as they are, and UTF-8 read as UTF-8: its three characters are six bytes of
    // code page 932, read from a stream that cannot seek.
    answer = IDYES;
    // With `answer` at IDYES the UTF-8 list is read as UTF-8, and with the box checked every
    // character of the line counts, giving three characters each time.
    for (const char* list : {"abc", "あいう"}) {
        UseList(list);
        form->ParseCheckBox->SetChecked(true);
        form->StartButton->Click();
        // Each phase moves the bar a third at each of its three steps, and the step that
        // ends the phase resets it.
        const struct {
            const char* label;
            const char* steps;
        } phases[] = {
            {"1/3", "three characters read"},
            {"2/3", "three characters written"},
            {"3/3", "the work file \"a\\r\\nb\\r\\nc\\r\\n\": 3, 6 and 9 bytes of 9 (4, 8, 12 of 12)"},
        };
        for (const auto& phase : phases) {
            std::vector<int> positions;
            // Each sample is taken after a step, so the last one in a phase is from the step that
            // changed the label. For "abc", phase 3 writes 3, 6 and 9 of 9 bytes (33, 66, 100),
            // then resets to 0.
            while (Label() == phase.label) {
                Application->DoIdle();
                positions.push_back(form->ProgressBar1->Position());
            }
            EXPECT_EQ(positions, (std::vector<int> {33, 66, 100, 0})) << list << ", " << phase.label << ": " << phase.steps;
        }
    }
}

// An empty list still makes a work file and ends with the plain completion message.
TEST_F(Job, EmptyListCompletesWithAnEmptyWorkFile)
{
    UseList("");
    form->StartButton->Click();
    const int calls = RunToIdle();
    // End of the list, closing phase 2, end of the work file, then the idle answer.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました"});
    EXPECT_EQ(ReadBytes(Unit1Probe::WorkFileName(*form)), "");
    ExpectIdleLook();
}

TEST_F(Job, CancelInEachPhaseStopsWithoutAMessage)
{
    // A fresh job on the same list for each phase; the work file of the last job is replaced at
    // the next start.
    for (const char* phase : {"1/3", "2/3", "3/3"}) {
        UseList("a\nb\nc\n");
        form->StartButton->Click();
        RunUntilLabel(phase);
        // The second click must change nothing: the state stays as cancel-requested, and the next
        // idle call ends the job.
        form->CancelButton->Click();
        form->CancelButton->Click();
        EXPECT_EQ(State(), jsCancelRequested) << phase;
        EXPECT_EQ(Label(), phase) << "nothing changes before the next idle call";
        EXPECT_TRUE(Application->DoIdle());
        ExpectIdleLook();
        EXPECT_TRUE(messages.empty()) << phase;
        // A cancelled job keeps its work file; only a later start or the window's closing removes
        // it.
        EXPECT_TRUE(fs::exists(Unit1Probe::WorkFileName(*form))) << phase;
    }
}

TEST_F(Job, EachStartReplacesTheWorkFileAndTheWindowDeletesTheLast)
{
    UseList("a\n");
    form->StartButton->Click();
    RunToIdle();
    const std::string first = Unit1Probe::WorkFileName(*form);
    EXPECT_TRUE(fs::exists(first));
    // A start while idle creates a work file under a new name and deletes the previous job's file.
    form->StartButton->Click();
    const std::string second = Unit1Probe::WorkFileName(*form);
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    Application->DoIdle();
    // The window is closed here while the second job runs; a new form is made afterwards because
    // TearDown destroys and deletes one.
    form->DoDestroy();
    delete form;
    EXPECT_FALSE(fs::exists(second)) << "closing during a job deletes the work file";
    form = new TForm1(Application);
    form->DoCreate();
}

TEST_F(Job, RunsFromTheEventLoopButNotWhileAMessageBoxIsOpen)
{
    std::string list;
    for (int i = 0; i < 200; ++i)
        list += "x\n";
    UseList(list);
    form->StartButton->Click();
    // Clearing the presenter and calling Initialize brings up the real, modal box, which runs its
    // own event loop.
    SetMessageBoxPresenter(nullptr);
    Application->Initialize(); // the real, modal message box

    int barWhenShown = -1;
    int barWhenClosed = -2;
    // At 20 ms, and again 100 ms later, the bar is sampled and then the box is closed. Equal
    // samples show that no idle step ran while the box was open.
    QTimer::singleShot(20, [&] {
        barWhenShown = form->ProgressBar1->Position();
        QTimer::singleShot(100, [&] {
            barWhenClosed = form->ProgressBar1->Position();
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    });
    MessageBoxA(form->Handle(), "modal", "Inkcast", MB_OK);
    EXPECT_EQ(barWhenShown, barWhenClosed);
    EXPECT_EQ(State(), jsRunning);

    // Outside the box the loop's idle calls carry the job to its end.
    onMessage = nullptr;
    SetMessageBoxPresenter([&](HWND, const std::string& text, const std::string&, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (State() == jsIdle)
            loop.quit();
    });
    poll.start(5);
    // Stops the loop after 20 seconds even if the job never ends, so a hang fails the test rather
    // than stalling it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました"});
}

namespace {

/// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder)
{
    // A std::map orders the names by bytes: "AA.bmp" before "a.bmp" before "colon.bmp", then the
    // UTF-8 names.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
}

} // namespace

TEST_F(Job, WritesOneBitmapPerDistinctCharacterBesideTheList)
{
    // あ, A, a, colon, a full-width space, 表 (second byte 0x5C), A again, a blank line.
    UseList("\x82\xA0\nA\na\n:\n\x81\x40\n\x95\x5C\nA\n\n");
    form->StartButton->Click();
    RunToIdle();
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました"});
    auto files = FilesIn(dir.Path());
    files.erase("list.txt");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
        // 54 bytes covers the two BMP headers; offset 28 is the info header's bits-per-pixel,
        // which must be 24.
        ASSERT_GE(bytes.size(), 54u) << name;
        EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string> {"AA.bmp", "a.bmp", "colon.bmp", "あ.bmp", "表.bmp"}));
}

TEST_F(Job, CommandLineExporterWritesTheSameFiles)
{
    // Nine distinct characters separated by spaces; with the box checked, each one gives a bitmap.
    const std::string list = UseList("\x82\xA0\x95\x5C A a ? \x88\x9F \xB1 | 1\n");
    form->ParseCheckBox->SetChecked(true);
    TempDir windowOut;
    TempDir commandOut;
    // Font height -24 matches --pixels 24 on the command line; windowOut is reused, so the second
    // face overwrites the first face's nine files.
    for (const char* face : {"ＭＳ Ｐゴシック", "@IPAGothic"}) {
        form->FontDialog1->Font()->SetName(face);
        form->FontDialog1->Font()->SetHeight(-24);
        form->SaveFolderNameEdit->SetText(windowOut.Path().string());
        form->StartButton->Click();
        RunToIdle();
        const std::string command = std::string("'") + INKCAST_EXPORT + "' -q -a --pixels 24 -f '" + face + "' -o '"
            + commandOut.Path().string() + "' '" + list + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto windowFiles = FilesIn(windowOut.Path());
        EXPECT_EQ(windowFiles.size(), 9u) << face;
        // Both folders must hold the same names with byte-identical contents.
        EXPECT_TRUE(windowFiles == FilesIn(commandOut.Path())) << face;
    }
}

TEST_F(Job, AListOfUtf8TextIsReadAsUtf8OnlyWhenTheUserSaysSo)
{
    // あ, A, € (no form in code page 932), い: as UTF-8, and as code page 932 bytes.
    const std::string utf8 = "あ\nA\n€\nい\n";
    const std::string done = "処理が完了しました";
    struct Case {
        const char* name;
        std::string list;
        int answer;
        std::vector<std::string> messages;
        std::string workFile;
        std::vector<std::string> files;
    };
    // Answering no reads each line as code page 932: the first two bytes become one character.
    // That gives \xE3\x81 for あ, A, and \xE2\x82 for €, and い's \xE3\x81 is then dropped as a
    // repeat. Files are checked only where the case lists them.
    const Case cases[] = {
        {"UTF-8, yes", utf8, IDYES,
         {kQuestion, done + "\n文字コード 932 にないため除いた文字: 1\n3 行 1 文字目: € (U+20AC)"},
         "\x82\xA0\r\nA\r\n\x82\xA2\r\n", {"AA.bmp", "あ.bmp", "い.bmp"}},
        // Each line's first two bytes, taken as a lead byte and its second byte.
        {"UTF-8, no", utf8, IDNO, {kQuestion, done}, "\xE3\x81\r\nA\r\n\xE2\x82\r\n", {}},
        {"ASCII after a byte-order mark, yes", "\xEF\xBB\xBF" "A\n", IDYES, {kQuestion, done}, "A\r\n", {"AA.bmp"}},
        {"code page 932", "\x82\xA0\nA\n", IDYES, {done}, "\x82\xA0\r\nA\r\n", {"AA.bmp", "あ.bmp"}},
        {"ASCII", "A\nb\n", IDYES, {done}, "A\r\nb\r\n", {"AA.bmp", "b.bmp"}},
    };
    for (const Case& c : cases) {
        TempDir out;
        form->SaveFolderNameEdit->SetText(out.Path().string());
        UseList(c.list);
        answer = c.answer;
        messages.clear();
        form->StartButton->Click();
        RunToIdle();
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(ReadBytes(Unit1Probe::WorkFileName(*form)), c.workFile) << c.name;
        if (!c.files.empty()) {
            std::vector<std::string> names;
            for (const auto& [name, bytes] : FilesIn(out.Path()))
                names.push_back(name);
            EXPECT_EQ(names, c.files) << c.name;
        }
    }
}

TEST_F(Job, AUtf8ListThatIsNotValidAfterItsByteOrderMarkIsRefused)
{
    // A byte-order mark followed by invalid UTF-8 is refused at the click, with line:column of the
    // first bad byte; no work file is made.
    const std::string list = UseList("\xEF\xBB\xBF" "A\n\x82\xA0\n");
    answer = IDYES;
    form->StartButton->Click();
    EXPECT_EQ(messages, (std::vector<std::string> {kQuestion, "リストファイルを開けません\n" + list
                                                   + ":2:1: not valid UTF-8: the bytes 82 (hex)"}));
    ExpectIdleLook();
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(Job, AListLongerThanAStepIsCheckedInTheIdleSteps)
{
    // Past the first megabyte: what the check finds there is known only from an idle step.
    const std::string blanks(3 << 20, ' ');
    const std::string done = "処理が完了しました";
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> messages;
        std::string workFile;
    };
    const Case cases[] = {
        {"not UTF-8 after its byte-order mark", "\xEF\xBB\xBF" "A\n" + blanks + "\n\x82\xA0\n",
         {kQuestion, "リストファイルを開けません\n" + dir / "list.txt" + ":3:1: not valid UTF-8: the bytes 82 (hex)"}, ""},
        {"UTF-8 with a character the code page has not", "あ\n" + blanks + "\n€\nい\n",
         {kQuestion, done + "\n文字コード 932 にないため除いた文字: 1\n3 行 1 文字目: € (U+20AC)"}, "\x82\xA0\r\n\x82\xA2\r\n"},
    };
    form->ParseCheckBox->SetChecked(true);
    answer = IDYES;
    for (const Case& c : cases) {
        messages.clear();
        UseList(c.list);
        form->StartButton->Click();
        EXPECT_EQ(State(), jsRunning) << c.name;
        EXPECT_EQ(Label(), "1/3") << c.name;
        EXPECT_TRUE(WorkFiles().empty()) << c.name << ": no work file until the list is checked";
        RunToIdle();
        EXPECT_EQ(messages, c.messages) << c.name;
        ExpectIdleLook();
        const std::string workFile = Unit1Probe::WorkFileName(*form);
        // A job refused during the idle check may have no work file name; that case is compared as
        // empty bytes.
        EXPECT_EQ(workFile.empty() ? "" : ReadBytes(workFile), c.workFile) << c.name;
    }
}

TEST_F(Job, AHugeListKeepsTheWindowAnsweringWhileItIsChecked)
{
    // Eight gigabytes of NUL bytes, a sparse file: checking it whole takes many seconds.
    TempDir huge;
    const std::string list = huge / "list.txt";
    WriteBytes(list, "");
    // A sparse file of 8 GiB of NUL bytes: it uses no disk space, but reading it whole takes a
    // long time.
    fs::resize_file(list, std::uintmax_t {8} << 30);
    form->ParseCheckBox->SetChecked(true);
    form->ListFileNameEdit->SetText(list);
    form->StartButton->Click();
    EXPECT_EQ(State(), jsRunning);
    EXPECT_EQ(Label(), "1/3");
    EXPECT_TRUE(form->CancelButton->Enabled());
    EXPECT_TRUE(WorkFiles().empty()) << "the click checked the list whole";

    // The loop's events come between the check's steps: one sees the bar move while the
    // check is under way, and clicks Cancel.
    bool seenUnderWay = false;
    QEventLoop loop;
    QTimer poll;
    // Every 5 ms: the loop ends once the form is idle; while the job runs and the bar has moved,
    // the check is seen under way and Cancel is clicked.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (State() == jsIdle)
            loop.quit();
        else if (State() == jsRunning && form->ProgressBar1->Position() > 0) {
            seenUnderWay = Label() == "1/3" && WorkFiles().empty();
            form->CancelButton->Click();
        }
    });
    poll.start(5);
    // A ten-minute guard, so the loop cannot run forever.
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(seenUnderWay);
    ExpectIdleLook();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(Job, StartDeletesTheWorkFilesThatNoLivingWindowHolds)
{
    // Another window, in a job on a long list, holds its work file in the same folder.
    std::string longList;
    for (int i = 0; i < 10000; ++i)
        longList += "x\n";
    WriteBytes(programFolder / "list.txt", longList);
    // The other window starts its own job on a 10,000-line list in this test's program folder, so
    // its work file sits beside ours.
    const pid_t other = StartWindowWithAJob(programFolder.Path().string());
    ASSERT_GE(other, 0);
    // Made, the work file is held a moment later.
    for (int i = 0; i < 2000 && !(WorkFiles().size() == 1 && Holds(other, WorkFiles().front())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(WorkFiles().size(), 1u);
    const fs::path othersWorkFile = WorkFiles().front();
    ASSERT_TRUE(Holds(other, othersWorkFile));

    // One left by a killed window, one this process holds through a descriptor of its own,
    // and names that the temporary-file service never makes.
    const std::string abandoned = programFolder / "kw1A2B.tmp";
    const std::string heldHere = programFolder / "kwFF.tmp";
    WriteBytes(abandoned, "a\r\n");
    WriteBytes(heldHere, "b\r\n");
    // Opened through a Windows-style call; Start must keep this file while this process holds it
    // open.
    const HANDLE hold = CreateFileA(heldHere.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    // Wrong case, digit count, extension or prefix: none of these match the work-file names, so
    // Start must keep them all.
    const std::vector<std::string> others = {"kwnotes.tmp", "kw12345.tmp", "kw1a2b.tmp", "kw1A2B.txt", "xkw1.tmp"};
    for (const std::string& name : others)
        WriteBytes(programFolder / name, "");

    UseList("a\n");
    form->StartButton->Click();
    const fs::path first = Unit1Probe::WorkFileName(*form);
    // The first job completes, but its work file is held by nothing here; only the next start may
    // delete it.
    RunToIdle();
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(heldHere));
    EXPECT_TRUE(fs::exists(othersWorkFile)) << "held by a living window";
    EXPECT_TRUE(fs::exists(first));
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(programFolder / name)) << name;

    // Killed, the other window leaves its work file to the next start; let go of, so does
    // this process.
    ::kill(other, SIGKILL);
    // waitpid removes the killed child from the process table before the second start looks at the
    // locks.
    ASSERT_EQ(::waitpid(other, nullptr, 0), other);
    CloseHandle(hold);
    form->StartButton->Click();
    RunToIdle();
    EXPECT_FALSE(fs::exists(othersWorkFile));
    EXPECT_FALSE(fs::exists(heldHere));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(Unit1Probe::WorkFileName(*form)));
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(programFolder / name)) << name;
}

TEST_F(Job, FilesThatCannotBeWrittenAreCountedInTheClosingMessage)
{
    // A macro from Unprivileged.h that limits this test to unprivileged runs, where the read-only
    // folder can actually refuse writes.
    INKCAST_UNPRIVILEGED_ONLY();
    UseList("a\nb\nc\n");
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    form->SaveFolderNameEdit->SetText(dir / "ro");
    form->StartButton->Click();
    RunToIdle();
    // Every one of the three writes fails; the message counts them and gives the first failing
    // path with the EACCES text.
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました\n書き込めなかったファイル: 3 / 3\n" + dir / "ro/a.bmp" + ": "
                                                  + std::generic_category().message(EACCES)});
    ExpectIdleLook();

    // Every file written: the message is the plain one again.
    messages.clear();
    form->SaveFolderNameEdit->SetText(dir.Path().string());
    form->StartButton->Click();
    RunToIdle();
    EXPECT_EQ(messages, std::vector<std::string> {"処理が完了しました"});
}

TEST_F(Job, AnOutputFolderThatVanishesEndsTheJobWithItsMessage)
{
    UseList("a\nb\nc\n");
    fs::create_directory(dir / "out");
    form->SaveFolderNameEdit->SetText(dir / "out");
    form->StartButton->Click();
    RunUntilLabel("3/3");
    // One step past the label change writes a.bmp; removing the folder then makes the next
    // bitmap's step end the job.
    Application->DoIdle();
    EXPECT_TRUE(fs::exists(dir / "out/a.bmp"));
    fs::remove_all(dir / "out");
    Application->DoIdle();
    EXPECT_EQ(messages, std::vector<std::string> {"出力先フォルダが存在しないフォルダです\n" + dir / "out"});
    ExpectIdleLook();
    // After the job ends, a further idle call answers true and shows no second message.
    EXPECT_TRUE(Application->DoIdle());
    EXPECT_EQ(messages.size(), 1u);
}

namespace {

/// The window program as Inkcast.cpp runs it, with its folder in `folder`, and a job
/// started on `folder`/list.txt before its message loop runs.
int RunWindowWithAJob(const std::string& folder)
{
    // Copies the start-up of the real program; the job is started before Run, so it proceeds in
    // the loop's idle calls.
    int argc = 1;
    char name[] = "inkcast";
    char* argv[] = {name, nullptr};
    SetAnsiCodePage(932);
    TApplication app(argc, argv);
    Application->Initialize();
    Application->SetTitle("Inkcast");
    Application->SetExeName(folder + "/inkcast");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->ListFileNameEdit->SetText(folder + "/list.txt");
    Form1->StartButton->Click();
    Application->Run();
    return 0;
}

} // namespace

TEST(WindowProcess, StopSignalsEndTheWindowAsClosingItDoes)
{
    // A fresh folder and window for each signal; each must end the process with status 0 and leave
    // no .tmp file.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir folder;
        // Ten thousand lines: ten seconds of steps at the least.
        std::string list;
        for (int i = 0; i < 10000; ++i)
            list += "x\n";
        WriteBytes(folder / "list.txt", list);
        const pid_t child = StartWindowWithAJob(folder.Path().string());
        ASSERT_GE(child, 0);
        auto workFiles = [&] {
            int count = 0;
            for (const auto& e : fs::directory_iterator(folder.Path()))
                count += e.path().extension() == ".tmp";
            return count;
        };
        // The job runs once its work file is there; the loop's first turns then follow.
        for (int i = 0; i < 2000 && workFiles() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(workFiles(), 1) << strsignal(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Ending on a signal counts only as a normal exit with status 0, just as closing the
        // window ends it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(signal) << ": status " << status;
        EXPECT_EQ(workFiles(), 0) << strsignal(signal);
    }
}

int main(int argc, char** argv)
{
    // Checked before InitGoogleTest, so a child started by StartWindowWithAJob runs the window and
    // never the tests.
    if (const char* folder = std::getenv(kWindowFolder))
        return RunWindowWithAJob(folder);
    ::testing::InitGoogleTest(&argc, argv);
    // Overwrite flag 0: a platform the caller set in the environment is kept, and offscreen is
    // only the default.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    app.SetTitle("Inkcast");
    return RUN_ALL_TESTS();
}
