#include "Dialogs.h"

#include "FontChooser.h"
#include "Forms.h"
#include "MessageBox.h"
#include "SysUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <filesystem>

namespace {

constexpr TOpenOptions kOpenOptions = ofHideReadOnly | ofPathMustExist | ofEnableSizing;
constexpr TFontDialogOptions kFontOptions = fdEffects | fdForceFontExist | fdLimitSize;

/// Qt's file dialog with the checks of the system's open dialog: the folder of a typed
/// name must exist when asked for, and the owner's OnCanClose has the last word.
class OpenFileWindow : public QFileDialog {
public:
    OpenFileWindow(TOpenDialog* owner, QWidget* parent) : QFileDialog(parent), owner_(owner)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        // Any name is taken, so that a file that does not exist yet can be chosen.
        setFileMode(QFileDialog::AnyFile);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return;
        const QFileInfo chosen(files.first());
        if (chosen.isDir()) {
            QFileDialog::accept(); // moves into the folder
            return;
        }
        if ((owner_->Options & ofPathMustExist) && !chosen.absoluteDir().exists()) {
            const std::string text = chosen.absolutePath().toStdString()
                + "\nこのフォルダはありません。\nフォルダ名を確かめてください。";
            MessageBoxA(this, text.c_str(), windowTitle().toStdString().c_str(), MB_OK);
            return;
        }
        owner_->FileName = chosen.absoluteFilePath().toStdString();
        bool canClose = true;
        if (owner_->OnCanClose)
            DispatchEvent([&] { owner_->OnCanClose(owner_, canClose); });
        if (canClose)
            QDialog::accept();
    }

private:
    TOpenDialog* owner_;
};

} // namespace

bool TOpenDialog::Execute()
{
    if (Options & ~kOpenOptions)
        throw Exception("TOpenDialog: unsupported options");
    OpenFileWindow window(this, QApplication::activeWindow());
    std::error_code ec;
    const std::string start = DirectoryExists(InitialDir) ? InitialDir : std::filesystem::current_path(ec).string();
    window.setDirectory(QString::fromStdString(start));
    if (!FileName.empty()) {
        const std::filesystem::path preset(FileName);
        // A preset whose folder exists opens that folder with the file chosen; else only
        // its name is offered.
        const bool folderExists = preset.has_parent_path() && DirectoryExists(preset.parent_path().string());
        window.selectFile(QString::fromStdString(folderExists ? FileName : preset.filename().string()));
    }
    if (!(Options & ofEnableSizing)) {
        window.setSizeGripEnabled(false);
        window.setFixedSize(window.sizeHint());
    }
    const std::string before = FileName;
    if (window.exec() == QDialog::Accepted)
        return true;
    FileName = before;
    return false;
}

bool TFontDialog::Execute()
{
    if (Options & ~kFontOptions)
        throw Exception("TFontDialog: unsupported options");
    if (Options & fdEffects)
        throw Exception("TFontDialog: fdEffects is not supported");
    FontChooser window(QApplication::activeWindow(), Options, MinFontSize, MaxFontSize);
    window.Load(font_);
    if (window.exec() != QDialog::Accepted)
        return false;
    window.Store(font_);
    return true;
}
