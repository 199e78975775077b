/*
 * Runs the main window's export job. Start! first checks the list file a bounded piece at a time,
 * asking whether UTF-8 text should be read as UTF-8, and then the application's idle calls carry
 * the job through three phases. AppIdle picks the step from whichever of Check, ListFile, WorkFile
 * and RenderFile is live, in that order, so each idle call runs at most one step. Phase 1 collects
 * distinct characters into CharList, phase 2 writes them one per line to a held temporary work
 * file, and phase 3 reads that file back and exports each character's glyph as a bitmap file.
 * Completion, Cancel and the failures met after a job begins end through EndJob, which closes the
 * streams and restores the controls.
 */
#include "Unit1.h"

#include "CodePage.h"
#include "Collector.h"
#include "FileFacts.h"
#include "FontCatalog.h"
#include "Gdi.h"
#include "GlyphDrawer.h"
#include "GlyphFiles.h"
#include "GlyphSurface.h"
#include "OutcomePolicy.h"
#include "Kernel.h"
#include "MessageBox.h"
#include "Progress.h"
#include "SysUtils.h"
#include "Unit2.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

// Form2's OK button writes the chosen folder into this window's output folder edit through this
// pointer.
TForm1* Form1 = nullptr;
// ReadStep resets it to 0 just before phase 2 begins, and WriteStep advances it by one per idle
// call.
int WriteIndex = 0;

namespace {

// Caption of every message box this window shows.
const char* const kCaption = "Inkcast";

/// The prefix of the work file's name.
const char* const kWorkFilePrefix = "kw";

/// How many times a folder is tried for the work file: another window starting a job may
/// take a new work file, not yet held, for an abandoned one and delete it.
constexpr int kWorkFileTries = 4;

/// How many bytes of the list one step of Start!'s check reads: a few milliseconds' work.
constexpr std::size_t kCheckPiece = 1024 * 1024;

/// Whether `path` names something that exists and is neither a file nor a folder.
bool IsStreamNotFile(const std::string& path)
{
    std::error_code ec;
    return platform::KindOfFile(path, ec) == platform::FileKind::Other;
}

// The client area is the glyph surface's size.
const TFormLayout kLayout {"Inkcast", 278, 225, engine::kSurfaceWidth, engine::kSurfaceHeight, bsSingle, true};

} // namespace

TForm1::TForm1(TApplication* Owner)
    : TForm(Owner, kLayout)
    , ListOpenDialog(std::make_unique<TOpenDialog>())
    , FontDialog1(std::make_unique<TFontDialog>())
    , FontSettingButton(std::make_unique<TButton>(this, 40, 96, 97, 25, "フォント設定..."))
    , ListOpenButton(std::make_unique<TButton>(this, 40, 24, 97, 25, "文字リスト指定..."))
    , StartButton(std::make_unique<TButton>(this, 40, 144, 97, 25, "Start!"))
    , ProgressBar1(std::make_unique<TProgressBar>(this, 8, 200, 305, 32, 0, 100))
    , CancelButton(std::make_unique<TButton>(this, 176, 144, 97, 25, "Cancel"))
    , ListFileNameEdit(std::make_unique<TEdit>(this, 152, 24, 161, 20))
    , FontFaceText(std::make_unique<TStaticText>(this, 152, 96, 60, 16, "フォント名："))
    , FontSizeText(std::make_unique<TStaticText>(this, 152, 120, 44, 16, "サイズ："))
    , ParseCheckBox(std::make_unique<TCheckBox>(this, 40, 0, 185, 17, "リストの中の全ての文字を抽出"))
    , SaveFolderButton(std::make_unique<TButton>(this, 40, 56, 97, 25, "出力フォルダ..."))
    , SaveFolderNameEdit(std::make_unique<TEdit>(this, 152, 56, 161, 20))
    , ProgressLabel(std::make_unique<TLabel>(this, 136, 184, 33, 12))
{
    // The rest of the layout: the dialogs' font, focus order and events.
    FontDialog1->Font()->Assign(*Font());
    // Focus runs from top to bottom through the form: checkbox, list, output folder, font, then
    // Start! and Cancel.
    SetTabOrder({ParseCheckBox.get(), ListOpenButton.get(), ListFileNameEdit.get(), SaveFolderButton.get(),
                 SaveFolderNameEdit.get(), FontSettingButton.get(), StartButton.get(), CancelButton.get()});
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    ListFileNameEdit->OnChange = [this](TObject* s) { ListFileNameEditChange(s); };
    ListOpenButton->OnClick = [this](TObject* s) { ListOpenButtonClick(s); };
    // The chosen name reaches ListFileName through this event, not through Execute's result, which
    // ListOpenButtonClick ignores.
    ListOpenDialog->OnCanClose = [this](TObject* s, bool& canClose) { ListOpenDialogCanClose(s, canClose); };
    FontSettingButton->OnClick = [this](TObject* s) { FontSettingButtonClick(s); };
    SaveFolderButton->OnClick = [this](TObject* s) { SaveFolderButtonClick(s); };
    StartButton->OnClick = [this](TObject* s) { StartButtonClick(s); };
    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };

    // The job's fields.
    JobState = jsIdle;
    // Every pointer starts null and every stream closed, so FormDestroy, CloseJobFiles and the
    // destructor can test them before any job has run.
    WorkCanvas = nullptr;
    WorkRect = RECT {0, 0, 0, 0};
    BackColor = clWhite;
    WorkBitmap = nullptr;
    DrawX = 0;
    DrawY = 0;
    RenderFile = nullptr;
    ListFile = nullptr;
    WorkFile = nullptr;
    WorkFileName.clear();
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    SelectedFont = nullptr;
    ListFileName.clear();
    ProgressTotal = 0;
    CharList = nullptr;
    FilesWritten = 0;
    FilesFailed = 0;
    // INVALID_HANDLE_VALUE, not null, marks the absence of a hold, matching what CreateFileA
    // returns on failure.
    WorkFileHold = INVALID_HANDLE_VALUE;
    // The destructor clears this handler again before anything else, so no idle call reaches a
    // window being destroyed.
    Owner->OnIdle = [this](TObject* s, bool& done) { AppIdle(s, done); };
}

TForm1::~TForm1()
{
    // The application object may already be gone; only a live one has its idle handler cleared.
    if (Application != nullptr)
        Application->OnIdle = nullptr;
    // The streams are closed first, because WorkFile or RenderFile may still have the work file
    // open when it is deleted.
    CloseJobFiles();
    DeleteWorkFile();
}

void TForm1::FormCreate(TObject*)
{
    // Screen fonts only, sized 8 to 200 points, existing fonts only, and without the effects
    // options.
    FontDialog1->Device = fdScreen;
    FontDialog1->MaxFontSize = 200;
    FontDialog1->MinFontSize = 8;
    FontDialog1->Options = (FontDialog1->Options | fdForceFontExist | fdLimitSize) & ~fdEffects;
    // SelectedFont points at the dialog's own font object, not a copy; FontSettingButtonClick
    // takes it again after each accepted choice.
    SelectedFont = FontDialog1->Font();
    // The list dialog hides the read-only box and refuses a path whose folder does not exist.
    ListOpenDialog->Options |= ofHideReadOnly | ofPathMustExist;
    StartButton->SetEnabled(true);
    CancelButton->SetEnabled(false);
    RefreshFontDisplay();

    // The glyph surface: a memory device context holding a bitmap of the client size,
    // both compatible with the window's own device context, cleared to the background.
    WorkCanvas = new TCanvas;
    // The whole client area, which kLayout sizes to the glyph surface's width and height.
    WorkRect = RECT {0, 0, ClientWidth(), ClientHeight()};
    // The window's device context is only borrowed to make a compatible surface, and is released
    // at once.
    HDC windowDC = GetDC(Handle());
    const auto surface = CreateSurface(windowDC, ClientWidth(), ClientHeight());
    ReleaseDC(Handle(), windowDC);
    // Without a surface, WorkCanvas exists with no handle and WorkBitmap stays null; FormDestroy
    // reads that case from the null bitmap.
    if (!surface)
        return;
    WorkBitmap = surface->bitmap;
    // The window offers no palette of its own, so the surface keeps its default one.
    SelectPalette(surface->dc, nullptr, FALSE);
    // FormDestroy later takes the memory device context back from the canvas in order to delete
    // it.
    WorkCanvas->SetHandle(surface->dc);
    WorkCanvas->Brush().SetColor(BackColor);
    // Cleared to BackColor, white, so the first glyph is drawn on a blank background.
    WorkCanvas->FillRect(WorkRect);
}

void TForm1::FormDestroy(TObject*)
{
    if (WorkCanvas == nullptr)
        return;
    // Without a bitmap the canvas never got a device context.
    HDC memoryDC = WorkBitmap != nullptr ? WorkCanvas->Handle() : nullptr;
    // The canvas goes before the device context and bitmap it refers to.
    delete WorkCanvas;
    WorkCanvas = nullptr;
    DeleteDC(memoryDC);
    DeleteObject(WorkBitmap);
    WorkBitmap = nullptr;
}

// Draws nothing: the glyph surface stays off-screen.
void TForm1::FormPaint(TObject*)
{
}

void TForm1::RefreshFontDisplay()
{
    FontFaceText->SetCaption("フォント名：" + SelectedFont->Name());
    // The point size as a plain integer; a 12-point font shows "サイズ：12".
    FontSizeText->SetCaption("サイズ：" + std::to_string(SelectedFont->Size()));
}

void TForm1::ListFileNameEditChange(TObject*)
{
    // Updated on every edit, so Start! uses whatever the edit currently shows.
    ListFileName = ListFileNameEdit->Text();
}

void TForm1::ListOpenButtonClick(TObject*)
{
    const std::string folder = ExtractFileDir(ListFileName);
    if (DirectoryExists(folder)) {
        ListOpenDialog->InitialDir = folder;
        ListOpenDialog->FileName = ListFileName;
    }
    // The result is ignored because ListOpenDialogCanClose already took the confirmed name.
    ListOpenDialog->Execute();
}

void TForm1::ListOpenDialogCanClose(TObject*, bool&)
{
    ListFileName = ListOpenDialog->FileName;
    ListFileNameEdit->SetText(ListFileName);
}

void TForm1::FontSettingButtonClick(TObject*)
{
    // A cancelled dialog leaves SelectedFont and both labels as they were.
    if (!FontDialog1->Execute())
        return;
    SelectedFont = FontDialog1->Font();
    RefreshFontDisplay();
}

void TForm1::SaveFolderButtonClick(TObject*)
{
    const std::string folder = SaveFolderNameEdit->Text();
    if (DirectoryExists(folder)) {
        Form2->DirectoryListBox->SetDirectory(folder);
        // The drive box follows the folder list, so a folder on another drive shows its own drive.
        Form2->DriveComboBox->SetDrive(Form2->DirectoryListBox->Drive());
    }
    Form2->Show();
}

void TForm1::ShowMessage(const std::string& text)
{
    // Owned by this window, so the window takes no clicks until the box is dismissed.
    MessageBoxA(Handle(), text.c_str(), kCaption, MB_OK);
}

std::string TForm1::CreateWorkFile(HANDLE& hold)
{
    char name[1024];
    // The executable's folder is tried first, then the user's temporary folder; an empty folder
    // name skips its loop entirely.
    for (const std::string& folder : {ExtractFilePath(Application->ExeName()), UserTempFolder()}) {
        for (int tries = 0; !folder.empty() && tries < kWorkFileTries; ++tries) {
            // With a unique value of 0, GetTempFileNameA creates the empty file itself; a zero
            // return means this folder cannot take one, so the next folder is tried.
            if (GetTempFileNameA(folder.c_str(), kWorkFilePrefix, 0, name, sizeof name) == 0)
                break;
            // Held as Windows holds an open file that does not share its deletion.
            hold = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            // If the open fails, the file vanished or was taken between creation and hold, so its
            // name is deleted and another is tried.
            if (hold != INVALID_HANDLE_VALUE)
                return name;
            DeleteFileA(name);
        }
    }
    // Empty only when both folders failed; BeginJob then names both in its message.
    return {};
}

void TForm1::DeleteWorkFile()
{
    // No name means no work file and no hold.
    if (WorkFileName.empty())
        return;
    // A held file cannot be deleted: the hold goes first.
    CloseHandle(WorkFileHold);
    // Reset along with the name, so a later call does not close the handle a second time.
    WorkFileHold = INVALID_HANDLE_VALUE;
    DeleteFileA(WorkFileName.c_str());
    WorkFileName.clear();
}

void TForm1::DeleteAbandonedWorkFiles(const std::string& folder)
{
    std::error_code ec;
    // The first error ends the scan quietly, leaving any remaining files for a later job's sweep.
    for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTempFileName(Utf8Of(it->path().filename()), kWorkFilePrefix))
            continue;
        // Opened to be deleted only when no one else has it open.
        const HANDLE file = CreateFileA(Utf8Of(it->path()).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // With share mode 0, the open fails on any file another window still holds, this window's
        // own current file included. When it succeeds, FILE_FLAG_DELETE_ON_CLOSE deletes the file
        // as it is closed here.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

void TForm1::CheckStep()
{
    ListCheck& check = *Check;
    // The detector phase comes first and is reset once it has answered, so later calls go straight
    // to the survey.
    if (check.detector) {
        // Still reading: the bar shows bytes read against the length that Start!'s OpenMeasured
        // stored, and the next idle call goes on.
        if (!check.detector->Step(kCheckPiece)) {
            SetProgress(check.detector->BytesRead(), ProgressTotal);
            return;
        }
        const std::optional<std::string> encoding = check.detector->Answer();
        // No answer means reading failed, and errno says why.
        if (!encoding) {
            RefuseList(check.path + "\n" + std::strerror(errno));
            return;
        }
        check.detector.reset();
        // Read as bytes of the code page, UTF-8 text names its files after nonsense.
        if (*encoding != "utf-8"
            || MessageBoxA(Handle(), "このリストは UTF-8 で書かれているようです。UTF-8 として読みますか？", kCaption, MB_YESNO) != IDYES) {
            // The bytes are not UTF-8, or the user declined: the job reads the list as code-page
            // bytes.
            BeginJob(std::nullopt);
            return;
        }
        std::optional<engine::RawSource> source = engine::FileSource(check.path);
        if (!source) {
            RefuseList(check.path + "\n" + std::strerror(errno));
            return;
        }
        std::string error;
        // Reads the whole list as UTF-8. It finds the ANSI length that OpenList uses for progress
        // and the characters dropped that RenderStep reports.
        check.survey = engine::ListSurveyor::Open(std::move(*source), "utf-8", check.path, error);
        if (!check.survey) {
            RefuseList(error);
            return;
        }
    }
    // Also reached in the same call the detector finishes, so a short list can be checked
    // completely within the click.
    if (!check.survey->Step(kCheckPiece)) {
        SetProgress(check.survey->BytesRead(), ProgressTotal);
        return;
    }
    std::string error;
    std::optional<engine::ListSurvey> utf8 = check.survey->Result(error);
    if (!utf8) {
        RefuseList(error);
        return;
    }
    // BeginJob resets Check, which moves AppIdle on to phase 1.
    BeginJob(std::move(utf8));
}

void TForm1::RefuseList(const std::string& reason)
{
    // EndJob resets Check through CloseJobFiles; StartButtonClick reads the null Check to know the
    // check has already ended.
    EndJob();
    ShowMessage("リストファイルを開けません\n" + reason);
}

crt::Stream* TForm1::OpenList(const std::string& path)
{
    if (!Utf8List)
        return OpenMeasured(path);
    // The converted bytes come from a stream that cannot seek: their length is what
    // reading the list whole found.
    ProgressTotal = std::max<std::int64_t>(Utf8List->ansiBytes, 1);
    std::string error;
    std::optional<engine::RawSource> source = engine::FileSource(path);
    // On failure the error text is dropped and null is returned; BeginJob then reports that the
    // list cannot be opened.
    return source ? engine::OpenListStream(std::move(*source), "utf-8", error) : nullptr;
}

crt::Stream* TForm1::OpenMeasured(const std::string& path)
{
    crt::Stream* stream = crt::fopen(path.c_str(), "rt");
    if (stream == nullptr)
        return nullptr;
    // ReadListStep and RenderStep compare later ftell positions of this same stream against the
    // total measured here.
    crt::fseek(stream, 0, SEEK_END);
    ProgressTotal = crt::ftell(stream);
    // An empty file, or an ftell failure returning -1, gives 1, so the total is never zero or
    // negative.
    if (ProgressTotal <= 0)
        ProgressTotal = 1;
    // Rewound so the caller reads from the start.
    crt::fseek(stream, 0, SEEK_SET);
    return stream;
}

void TForm1::SetProgress(std::int64_t n, std::int64_t d)
{
    // Counts are 64-bit, so offsets in files past 2 GB still map onto the bar's Min..Max range.
    ProgressBar1->SetPosition(engine::ProgressPosition(ProgressBar1->Min(), ProgressBar1->Max(), n, d));
}

void TForm1::StartButtonClick(TObject*)
{
    // Start! is ignored while a job runs; the button is disabled then as well.
    if (JobState == jsRunning)
        return;
    // The list is opened twice, to be checked and then to be read: a pipe, a FIFO or a
    // device would not give the same bytes twice, and opening a FIFO waits for a writer.
    if (IsStreamNotFile(ListFileName)) {
        ShowMessage("リストファイルを開けません\n" + ListFileName + "\n通常のファイルではありません（パイプ、FIFO、デバイスは読めません）");
        return;
    }
    // Measured for the bar while the list is checked.
    crt::Stream* probe = OpenMeasured(ListFileName);
    if (probe == nullptr) {
        ShowMessage("リストファイルを開けません");
        return;
    }
    // The probe only proves the list opens, and leaves ProgressTotal set for the check's progress.
    crt::fclose(probe);
    if (SelectedFont == nullptr)
        return;
    const std::string folder = SaveFolderNameEdit->Text();
    // An empty edit passes; only a named folder has to exist.
    if (!folder.empty() && !DirectoryExists(folder)) {
        ShowMessage("出力先フォルダが存在しないフォルダです");
        return;
    }
    std::optional<engine::RawSource> source = engine::FileSource(ListFileName);
    if (!source) {
        ShowMessage("リストファイルを開けません\n" + ListFileName + "\n" + std::strerror(errno));
        return;
    }
    // Made before CheckStep runs, so that the step, RefuseList and BeginJob all find it.
    Check = std::make_unique<ListCheck>();
    Check->path = ListFileName;
    Check->detector = std::make_unique<engine::EncodingDetector>(std::move(*source));
    // A short list is checked within the click; a long one goes on in the idle steps,
    // shown as the first phase, which Cancel stops.
    CheckStep();
    // Null means the check already ended within the click, through BeginJob or RefuseList, which
    // have already set the state.
    if (Check == nullptr)
        return;
    // The check goes on in idle steps, and the job counts as running so Cancel can stop it.
    JobState = jsRunning;
    StartButton->SetEnabled(false);
    CancelButton->SetEnabled(true);
    ProgressLabel->SetCaption("1/3");
}

void TForm1::BeginJob(std::optional<engine::ListSurvey> utf8)
{
    // Copied first, because resetting Check frees the path it owns.
    const std::string list = Check->path;
    Check.reset();
    // Set here too because the check may have finished inside the click, before StartButtonClick
    // could set it.
    JobState = jsRunning;
    HANDLE hold = INVALID_HANDLE_VALUE;
    // The new file is created while the previous job's file is still held; only after that is the
    // old one deleted and replaced.
    const std::string newWorkFile = CreateWorkFile(hold);
    if (newWorkFile.empty()) {
        EndJob();
        ShowMessage("作業ファイルを作成できません\n" + ExtractFilePath(Application->ExeName()) + "\n"
                    + UserTempFolder());
        return;
    }
    DeleteWorkFile();
    WorkFileName = newWorkFile;
    WorkFileHold = hold;
    // Sweeps the new file's folder; the new file is held, so the sweep leaves it in place.
    DeleteAbandonedWorkFiles(ExtractFilePath(WorkFileName));
    CharList = new TStringList;
    // Case-sensitive, so entries that differ only in case, such as "a" and "A", stay distinct.
    CharList->SetCaseSensitive(true);
    FilesWritten = 0;
    FilesFailed = 0;
    FirstFailure.clear();
    // Empty when the list is read as bytes; OpenList and RenderStep both test it.
    Utf8List = std::move(utf8);
    // OpenList also sets ProgressTotal for phase 1.
    ListFile = OpenList(list);
    ProgressBar1->SetPosition(ProgressBar1->Min());
    StartButton->SetEnabled(false);
    CancelButton->SetEnabled(true);
    ProgressLabel->SetCaption("1/3");
    if (ListFile == nullptr) {
        ShowMessage("リストファイルを開けません\n" + list);
        EndJob();
    }
}

// Only a request: the next AppIdle ends the job between steps, so a step already under way runs to
// its end.
void TForm1::CancelButtonClick(TObject*)
{
    if (JobState == jsRunning)
        JobState = jsCancelRequested;
}

void TForm1::CloseJobFiles()
{
    Check.reset();
    // Each stream is nulled after closing, so later calls, the destructor's included, skip it.
    for (crt::Stream** stream : {&ListFile, &WorkFile, &RenderFile}) {
        if (*stream != nullptr) {
            crt::fclose(*stream);
            *stream = nullptr;
        }
    }
    // Deleting a null CharList does nothing, so outside a job this line has no effect.
    delete CharList;
    CharList = nullptr;
}

void TForm1::EndJob()
{
    CloseJobFiles();
    JobState = jsIdle;
    ProgressBar1->SetPosition(ProgressBar1->Min());
    StartButton->SetEnabled(true);
    CancelButton->SetEnabled(false);
    // The work file itself stays; only the next job's BeginJob or the destructor deletes it.
    ProgressLabel->SetCaption("");
}

void TForm1::AppIdle(TObject*, bool& Done)
{
    if (JobState == jsIdle) {
        // Done true lets the application wait for messages instead of calling again.
        Done = true;
        return;
    }
    // Cancel takes effect here, between two steps.
    if (JobState == jsCancelRequested) {
        EndJob();
        Done = true;
        return;
    }
    Done = false;
    // The 1 ms pause keeps the continuous idle calls from occupying a whole processor while a job
    // runs.
    Sleep(1);
    // Each phase closes its own stream before opening the next, so this order always finds the
    // current one: check, 1/3 list, 2/3 work file, 3/3 rendering.
    if (Check != nullptr)
        CheckStep();
    else if (ListFile != nullptr)
        ReadStep();
    else if (WorkFile != nullptr)
        WriteStep();
    else if (RenderFile != nullptr)
        RenderStep();
}

void TForm1::ReadStep()
{
    // Not at the end of the list yet; the next idle call reads on.
    if (!ReadListStep())
        return;
    crt::fclose(ListFile);
    ListFile = nullptr;
    // Opening in "wt" truncates the work file; the hold shares writing, so the open is allowed.
    WorkFile = crt::fopen(WorkFileName.c_str(), "wt");
    ProgressBar1->SetPosition(ProgressBar1->Min());
    ProgressLabel->SetCaption("2/3");
    WriteIndex = 0;
    if (WorkFile == nullptr) {
        ShowMessage("作業ファイルを開けません\n" + WorkFileName);
        EndJob();
    }
}

void TForm1::WriteStep()
{
    // One character per idle call; 3000 distinct characters take 3000 calls.
    if (WriteIndex < CharList->Count()) {
        crt::fprintf(WorkFile, "%s\n", CharList->Strings(WriteIndex).c_str());
        ++WriteIndex;
        SetProgress(WriteIndex, CharList->Count() > 0 ? CharList->Count() : 1);
        return;
    }
    // A failed fclose also catches write errors that were buffered until the close.
    const bool written = crt::fclose(WorkFile) == 0;
    WorkFile = nullptr;
    // The distinct list is freed here; phase 3 reads the characters back from the work file.
    delete CharList;
    CharList = nullptr;
    // OpenMeasured makes ProgressTotal the work file's length for phase 3.
    RenderFile = written ? OpenMeasured(WorkFileName) : nullptr;
    ProgressBar1->SetPosition(ProgressBar1->Min());
    ProgressLabel->SetCaption("3/3");
    if (RenderFile == nullptr) {
        ShowMessage((written ? "作業ファイルを開けません\n" : "作業ファイルを書き込めません\n") + WorkFileName);
        EndJob();
    }
}

void TForm1::RenderStep()
{
    // The chosen font is selected into the glyph surface for this step; the object
    // selected before goes back when the step ends.
    WorkRect = RECT {0, 0, ClientWidth(), ClientHeight()};
    // WorkRect is refreshed from the client size before each step's drawer receives it.
    engine::GlyphDrawer drawer(*WorkCanvas, *SelectedFont, {WorkRect, DrawX, DrawY, BackColor});
    // One work-file line per step; a null from fgets, at end of file or on a read error, finishes
    // the job.
    if (crt::fgets(LineBuffer, sizeof LineBuffer, RenderFile) != nullptr) {
        char character[engine::kCharacterBufferSize];
        // A line WorkFileCharacter rejects gets no glyph but still advances the progress.
        if (engine::WorkFileCharacter(LineBuffer, character))
            ExportGlyph(drawer, character);
        SetProgress(crt::ftell(RenderFile), ProgressTotal);
        if (!MissingFolder.empty()) {
            // No file can go where the rest would go: the job ends as Cancel ends it.
            const std::string folder = std::exchange(MissingFolder, std::string());
            // EndJob runs before the message, so the window is already idle while the box is open.
            EndJob();
            ShowMessage("出力先フォルダが存在しないフォルダです\n" + folder);
        }
    } else {
        crt::fclose(RenderFile);
        RenderFile = nullptr;
        // Set to idle first, so any idle call made while the box is open returns at once.
        JobState = jsIdle;
        std::string message = "処理が完了しました";
        // With 48 files written and 2 failed, this shows "2 / 50" and then the first failure's
        // path and reason.
        if (FilesFailed > 0) {
            message += "\n書き込めなかったファイル: " + std::to_string(FilesFailed) + " / "
                + std::to_string(FilesWritten + FilesFailed) + "\n" + FirstFailure;
        }
        // Shown only for a list read as UTF-8 that lost characters the code page lacks: the total
        // dropped, then the first one's line, column, character and code point name.
        if (Utf8List && Utf8List->firstDropped) {
            const engine::DroppedCharacter& first = *Utf8List->firstDropped;
            message += "\n文字コード " + std::to_string(GetACP()) + " にないため除いた文字: "
                + std::to_string(Utf8List->droppedCount) + "\n" + std::to_string(first.line) + " 行 "
                + std::to_string(first.column) + " 文字目: " + first.character + " (" + CodePointName(first.codePoint) + ")";
        }
        ShowMessage(message);
        EndJob();
    }
}

void TForm1::ExportGlyph(engine::GlyphDrawer& drawer, const char* character)
{
    // Built for each character from the edit's current text, so the output folder is read afresh
    // at every export.
    engine::BitmapFiles files(SaveFolderNameEdit->Text(), ListFileName);
    const engine::GlyphReport report = drawer.Export(character, files);
    // The policy says whether to count the file as written, which fault occurred and whether the
    // job must stop.
    const engine::OutcomePolicy policy = engine::PolicyOf(report.outcome);
    if (policy.tally == engine::Tally::Written)
        ++FilesWritten;
    // Out of memory is reported at once, and the job goes on to the next character.
    if (policy.fault == engine::Fault::Memory)
        ShowMessage("メモリ不足です");
    else if (policy.stops)
        MissingFolder = ExtractFileDir(report.path);
    else if (policy.fault == engine::Fault::Write && FilesFailed++ == 0)
        FirstFailure = report.path + ": " + report.error.message();
}

bool TForm1::ReadListStep()
{
    char character[engine::kCharacterBufferSize];
    // End means the list is used up; ReadStep then moves on to phase 2.
    if (engine::CollectStep(ListFile, ParseCheckBox->Checked(), LineBuffer, character, *CharList) == engine::Collected::End)
        return true;
    // Progress is the list stream's position against the total OpenList stored.
    SetProgress(crt::ftell(ListFile), ProgressTotal);
    return false;
}
