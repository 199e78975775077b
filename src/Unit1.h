#pragma once
/// TForm1: the main window. It gathers the list file, the font and the output folder,
/// and runs the export job a small step at a time from the application's idle calls:
/// phase 1 collects the list's distinct Characters, phase 2 writes them to the work
/// file, phase 3 draws each one and writes its bitmap file.

#include "Classes.h"
#include "ComCtrls.h"
#include "CrtStream.h"
#include "Dialogs.h"
#include "Forms.h"
#include "GlyphDrawer.h"
#include "Graphics.h"
#include "ListText.h"
#include "StdCtrls.h"
#include "WinTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

/// The values of TForm1's JobState.
enum TJobState : std::uint8_t {
    jsIdle = 0,
    jsRunning = 1,
    jsCancelRequested = 2,
};

class TForm1 : public TForm {
public:
    std::unique_ptr<TOpenDialog> ListOpenDialog;
    std::unique_ptr<TFontDialog> FontDialog1;
    std::unique_ptr<TButton> FontSettingButton;
    std::unique_ptr<TButton> ListOpenButton;
    std::unique_ptr<TButton> StartButton;
    std::unique_ptr<TProgressBar> ProgressBar1;
    std::unique_ptr<TButton> CancelButton;
    std::unique_ptr<TEdit> ListFileNameEdit;
    std::unique_ptr<TStaticText> FontFaceText;
    std::unique_ptr<TStaticText> FontSizeText;
    std::unique_ptr<TCheckBox> ParseCheckBox;
    std::unique_ptr<TButton> SaveFolderButton;
    std::unique_ptr<TEdit> SaveFolderNameEdit;
    std::unique_ptr<TLabel> ProgressLabel;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormPaint(TObject* Sender);
    void ListFileNameEditChange(TObject* Sender);
    /// Opens the list file dialog, preset to ListFileName where its folder exists.
    void ListOpenButtonClick(TObject* Sender);
    /// Takes the confirmed file as ListFileName and into the list edit.
    void ListOpenDialogCanClose(TObject* Sender, bool& CanClose);
    /// Opens the font dialog; an accepted font is drawn with and shown.
    void FontSettingButtonClick(TObject* Sender);
    /// Presets the folder picker from the output folder edit and shows it.
    void SaveFolderButtonClick(TObject* Sender);
    void StartButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);

    /// Builds the window and its controls, sets the job's fields and installs AppIdle
    /// as the application's idle handler.
    explicit TForm1(TApplication* Owner);
    /// Closes any open stream, frees the distinct list and deletes the work file.
    ~TForm1() override;

private:
    friend struct Unit1Probe;

    /// jsIdle, jsRunning or jsCancelRequested.
    std::uint8_t JobState;
    /// The off-screen glyph surface: its canvas, area, background, bitmap, and where
    /// characters are drawn on it.
    TCanvas* WorkCanvas;
    RECT WorkRect;
    TColor BackColor;
    HBITMAP WorkBitmap;
    std::int16_t DrawX;
    std::int16_t DrawY;
    crt::Stream* RenderFile;
    crt::Stream* ListFile;
    crt::Stream* WorkFile;
    std::string WorkFileName;
    char LineBuffer[512];
    TFont* SelectedFont;
    std::string ListFileName;
    /// Length of the file phase 1 or 3 reads, at least 1; 64 bits so that long files
    /// keep their progress right.
    std::int64_t ProgressTotal;
    TStringList* CharList;
    /// What the job's third phase did with its files: how many were written and could not
    /// be, the first that could not with its reason, and the folder that was found gone.
    int FilesWritten;
    int FilesFailed;
    std::string FirstFailure;
    std::string MissingFolder;
    /// Set while the job's list is read as UTF-8 converted to the ANSI code page: what
    /// reading it whole found (its length in ANSI bytes, the characters left out).
    std::optional<engine::ListSurvey> Utf8List;
    /// The work file held open while it is this window's, so that no other window takes it
    /// for one that a killed window left; INVALID_HANDLE_VALUE while there is none.
    HANDLE WorkFileHold;

    /// What Start! learns of its list before the job reads it, a bounded piece at a time
    /// so that the window keeps answering however long the list is: whether its bytes are
    /// UTF-8 text, then, when the user chooses to read it so, what reading it as UTF-8
    /// gives.
    struct ListCheck {
        /// The list as Start! named it.
        std::string path;
        /// While it is told whether the bytes are UTF-8 text.
        std::unique_ptr<engine::EncodingDetector> detector;
        /// Then, when they are to be read as UTF-8: reading them so.
        std::unique_ptr<engine::ListSurveyor> survey;
    };
    /// From Start! until its list is checked: the check under way, which the click begins
    /// and the idle steps carry on; null otherwise.
    std::unique_ptr<ListCheck> Check;

    /// One step of the job; Done false asks for the next call at once.
    void AppIdle(TObject* Sender, bool& Done);
    /// One step of phase 1: reads on from the list and adds at most one new Character.
    /// True at the end of the list.
    bool ReadListStep();
    /// Draws `character` on the glyph surface through `drawer`, which holds the surface's
    /// device context with the chosen font selected into it and whether that font is
    /// vertical, crops it to its ink columns and writes its bitmap file. A character
    /// without ink or without a possible file name gets no file; a file that cannot be
    /// written is counted for the closing message.
    void ExportGlyph(engine::GlyphDrawer& drawer, const char* character);

    void ReadStep();
    void WriteStep();
    void RenderStep();
    /// Ends the check of the list, closes whichever of the job's streams is open and frees
    /// the distinct list.
    void CloseJobFiles();
    /// Returns the job to idle: closes the open stream, frees the distinct list, and
    /// puts the bar, the buttons and the label back.
    void EndJob();
    /// Makes the work file in the executable's folder, else in the user's temporary
    /// folder, and holds it open into `hold`; the new file's path, or empty when neither
    /// can be written.
    std::string CreateWorkFile(HANDLE& hold);
    /// Lets go of the work file and deletes it, if there is one.
    void DeleteWorkFile();
    /// Deletes the work files in `folder` that no living window holds: those that windows
    /// killed during a job left behind.
    void DeleteAbandonedWorkFiles(const std::string& folder);
    /// Opens `path` for reading and measures it into ProgressTotal; null on failure.
    crt::Stream* OpenMeasured(const std::string& path);
    /// One step of the check of the list that Start! began: reads on by a bounded piece,
    /// asks whether a list whose bytes are UTF-8 text is to be read as UTF-8, and once the
    /// check is over starts the job, or refuses the list with a message.
    void CheckStep();
    /// Ends the check and the job with the message that the list cannot be read, for
    /// `reason`.
    void RefuseList(const std::string& reason);
    /// Starts the job on the checked list, read as its bytes, or as UTF-8 when `utf8` holds
    /// what reading it so gives.
    void BeginJob(std::optional<engine::ListSurvey> utf8);
    /// Opens the job's list `path`, as its bytes or converted from UTF-8, and sets
    /// ProgressTotal to its length; null on failure.
    crt::Stream* OpenList(const std::string& path);
    void SetProgress(std::int64_t n, std::int64_t d);
    void ShowMessage(const std::string& text);
    void RefreshFontDisplay();
};

/// The main window.
extern TForm1* Form1;
/// How many Characters phase 2 has written so far.
extern int WriteIndex;
