#pragma once
/// FontChooser: the font dialog's window, laid out as the system's font dialog: the
/// face name with the list of installed faces (each vertical form right after its
/// face), the style, the size with a list of common sizes, a live sample and the
/// character set. TFontDialog::Execute runs it; tests reach its parts while it runs.

#include "Dialogs.h"
#include "FontCatalog.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class SamplePane;

class FontChooser : public QDialog {
public:
    /// A chooser over the installed faces that checks `options` (fdForceFontExist,
    /// fdLimitSize, the size limits in points, 0 for none) when the user accepts.
    FontChooser(QWidget* parent, TFontDialogOptions options, int minSize, int maxSize);

    /// Opens the chooser on `font`: its name, style, size and character set.
    void Load(const TFont& font);
    /// Writes the accepted choice into `font`; its colour, underline and strike-out
    /// stay as they were.
    void Store(TFont& font) const;

    /// The checks of the system's font dialog: a face name, a size that is a number,
    /// an installed face with fdForceFontExist, a size within the limits with
    /// fdLimitSize. A refused choice is told in a message box and the chooser stays open.
    void accept() override;

    /// The face name as typed or picked.
    QLineEdit* FaceEdit() const { return faceEdit_; }
    /// The installed faces and their vertical forms.
    QListWidget* FaceList() const { return faceList_; }
    /// 標準, 斜体, 太字, 太字 斜体.
    QListWidget* StyleList() const { return styleList_; }
    /// The size in points as typed or picked; tenths allowed.
    QLineEdit* SizeEdit() const { return sizeEdit_; }
    /// The common sizes, within the limits when fdLimitSize is on.
    QListWidget* SizeList() const { return sizeList_; }
    /// The character sets the face covers.
    QComboBox* ScriptBox() const { return scriptBox_; }
    /// The sample text, drawn in the chosen font by the GDI stand-in.
    QWidget* Sample() const;
    /// The font the sample is drawn in: the choice, at most 256 pixels high.
    const TFont& SampleFont() const;
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    /// The face that the face edit names, or null.
    const CatalogFace* ChosenFace() const;
    /// The size edit's value in tenths of a point, or 0 when it is not a positive number.
    int SizeTenths() const;
    /// The row of the face list that `name` names: its entry, else the entry of the face
    /// it names by another of its names or as a Windows face name; -1 for none.
    int RowOfFace(const QString& name) const;
    /// Selects the list entry of the face that the typed name names, else the first entry
    /// that it starts, without changing the text.
    void FollowTypedFace();
    /// Fills the character sets of the chosen face, keeping `charset` where it can.
    void FillScripts(BYTE charset);
    void UpdateSample();
    /// Shows `text` in a message box over the chooser.
    void Refuse(const std::string& text, QLineEdit* field);

    TFontDialogOptions options_;
    int minSize_;
    int maxSize_;
    FontCatalog catalog_;
    QLineEdit* faceEdit_;
    QListWidget* faceList_;
    QLineEdit* styleEdit_;
    QListWidget* styleList_;
    QLineEdit* sizeEdit_;
    QListWidget* sizeList_;
    QComboBox* scriptBox_;
    SamplePane* sample_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};
