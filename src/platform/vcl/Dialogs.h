#pragma once
/// The common dialogs: the file-open dialog and the font dialog.

#include "Classes.h"
#include "Graphics.h"

#include <functional>
#include <string>

/// Options of the file-open dialog.
enum TOpenOption : unsigned { ofHideReadOnly = 1, ofPathMustExist = 2, ofEnableSizing = 4 };
using TOpenOptions = unsigned;

/// TCloseQueryEvent: asked before a dialog closes on a confirmed choice; CanClose is true on entry.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

/// TOpenDialog: chooses one file to open, with all files listed and the dialog's own
/// title: on Windows in the system's file-open dialog, on Linux in Qt's own file dialog
/// (never the desktop's native one). A name typed for a file that does not exist is
/// taken as it is.
class TOpenDialog : public TObject {
public:
    /// The class library's default options: ofHideReadOnly and ofEnableSizing. The
    /// dialog never offers a read-only choice; ofPathMustExist refuses a name whose
    /// folder does not exist, with a message, and the dialog stays open; without
    /// ofEnableSizing the dialog keeps its first size.
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    /// InitialDir: the folder the dialog opens in; empty or missing, the current directory.
    std::string InitialDir;
    /// FileName: the preset name, and after a confirmed choice its full path.
    std::string FileName;
    /// OnCanClose: raised when the user confirms a file, with FileName already set,
    /// before the dialog closes; CanClose false keeps it open.
    TCloseQueryEvent OnCanClose;

    /// Execute: shows the dialog modally over the active window; true when a file was
    /// confirmed. Cancelled, it leaves FileName as it was.
    bool Execute();
};

/// Devices whose fonts the font dialog lists.
enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };

/// Options of the font dialog.
enum TFontDialogOption : unsigned { fdEffects = 1, fdForceFontExist = 2, fdLimitSize = 4 };
using TFontDialogOptions = unsigned;

/// TFontDialog: chooses a face, style, size and character set: on Windows in the
/// system's font dialog, on Linux in a modal window laid out as it (FontChooser.h). Sizes
/// are shown in points and kept in Font as heights at TFont::PixelsPerInch, whatever the
/// display's resolution.
class TFontDialog : public TObject {
public:
    /// Font: the dialog's own font object; it holds the last accepted choice.
    TFont* Font() { return &font_; }
    /// Device: whose fonts are listed. Screen and printer use the same installed faces
    /// here, so every device lists them all.
    TFontDialogDevice Device = fdBoth;
    /// The class library's default options: fdEffects alone.
    TFontDialogOptions Options = fdEffects;
    /// Limits of the size in points, used with fdLimitSize; 0 means none.
    int MinFontSize = 0;
    int MaxFontSize = 0;

    /// Execute: shows the dialog modally over the active window, opened on Font; true
    /// when the user accepted a choice, which Font then holds. fdEffects (underline,
    /// strike-out and colour) is supported on Windows only: on Linux Execute throws
    /// Exception with it.
    bool Execute();

private:
    TFont font_;
};
