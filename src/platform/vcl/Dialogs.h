#pragma once
/// The common dialogs: the file-open dialog and the font dialog.

#include "Forms.h"
#include "Graphics.h"

#include <functional>
#include <string>

/// Options of the file-open dialog.
enum TOpenOption : unsigned { ofHideReadOnly = 1, ofPathMustExist = 2, ofEnableSizing = 4 };
using TOpenOptions = unsigned;

/// TCloseQueryEvent: asked before a dialog closes on a confirmed choice; CanClose is true on entry.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

/// TOpenDialog: chooses one file to open.
class TOpenDialog : public TObject {
public:
    /// The class library's default options: ofHideReadOnly and ofEnableSizing.
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    std::string InitialDir;
    /// FileName: the preset name, and after a confirmed choice its full path.
    std::string FileName;
    TCloseQueryEvent OnCanClose;
};

/// Devices whose fonts the font dialog lists.
enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };

/// Options of the font dialog.
enum TFontDialogOption : unsigned { fdEffects = 1, fdForceFontExist = 2, fdLimitSize = 4 };
using TFontDialogOptions = unsigned;

/// TFontDialog: chooses a face, style, size and character set.
class TFontDialog : public TObject {
public:
    /// Font: the dialog's own font object; it holds the last accepted choice.
    TFont* Font() { return &font_; }
    TFontDialogDevice Device = fdBoth;
    /// The class library's default options: fdEffects alone.
    TFontDialogOptions Options = fdEffects;
    /// Limits of the size in points, used with fdLimitSize; 0 means none.
    int MinFontSize = 0;
    int MaxFontSize = 0;

private:
    TFont font_;
};
