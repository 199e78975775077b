#pragma once
/// TForm2: the output folder picker. A small modeless window that chooses a folder by
/// drive and folder and hands it to the main window's output folder edit on OK.

#include "FileCtrl.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <memory>

class TForm2 : public TForm {
public:
    std::unique_ptr<TDirectoryListBox> DirectoryListBox;
    std::unique_ptr<TDriveComboBox> DriveComboBox;
    std::unique_ptr<TButton> OKButton;
    std::unique_ptr<TButton> CancelButton;

    /// Hides the picker and writes the list's folder into Form1's output folder edit;
    /// then the list reads its folder again.
    void OKButtonClick(TObject* Sender);
    /// Hides the picker; nothing else changes.
    void CancelButtonClick(TObject* Sender);
    /// Moves the list to the chosen drive's folder; when that drive cannot be read, the
    /// list stays and the drive box returns to the list's drive.
    void DriveComboBoxChange(TObject* Sender);

    /// Builds the hidden window and its controls at the process's current directory.
    explicit TForm2(TApplication* Owner);
};

/// The output folder picker.
extern TForm2* Form2;
