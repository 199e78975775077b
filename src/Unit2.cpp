/*
 * Keeps the output folder picker: the drive box and the folder list are held to the same drive,
 * and OK copies the list's folder into Form1's output folder edit before the list rereads its
 * folder.
 */
#include "Unit2.h"

#include "Unit1.h"

TForm2* Form2 = nullptr;

namespace {

const TFormLayout kLayout {"出力フォルダの指定", 301, 259, 256, 256, bsDialog, false};

} // namespace

TForm2::TForm2(TApplication* Owner)
    : TForm(Owner, kLayout)
    , DirectoryListBox(std::make_unique<TDirectoryListBox>(this, 16, 48, 145, 193))
    , DriveComboBox(std::make_unique<TDriveComboBox>(this, 16, 8, 145, 18))
    , OKButton(std::make_unique<TButton>(this, 168, 16, 75, 25, "OK"))
    , CancelButton(std::make_unique<TButton>(this, 168, 56, 75, 25, "キャンセル"))
{
    SetTabOrder({DriveComboBox.get(), DirectoryListBox.get(), OKButton.get(), CancelButton.get()});
    OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
    DriveComboBox->OnChange = [this](TObject* s) { DriveComboBoxChange(s); };
}

void TForm2::OKButtonClick(TObject*)
{
    Hide();
    // StartInkcast creates Form1 before this window, so the pointer is already set.
    Form1->SaveFolderNameEdit->SetText(DirectoryListBox->Directory());
    DirectoryListBox->Rescan();
}

void TForm2::CancelButtonClick(TObject*)
{
    Hide();
}

void TForm2::DriveComboBoxChange(TObject*)
{
    DirectoryListBox->SetDrive(DriveComboBox->Drive());
    // When the list refused the chosen drive, the box goes back to the list's drive.
    if (DirectoryListBox->Drive() != DriveComboBox->Drive())
        DriveComboBox->SetDrive(DirectoryListBox->Drive());
}
