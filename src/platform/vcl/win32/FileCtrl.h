#pragma once
/// The drive and folder controls over the system's own list controls: TDriveComboBox
/// lists the computer's drives, TDirectoryListBox the folders of one drive. A drive is
/// named by its letter and colon, upper case ("C:"); the drive of a folder is the first
/// two characters of its full path. Browsing never changes the process's current
/// directory.

#include "Controls.h"

#include <map>
#include <string>
#include <vector>

/// TDriveComboBox: a drop-down list of the drives, each shown as the class library shows
/// it: the letter in lower case and a colon, then the volume label in brackets where the
/// drive has one ("c: [SYSTEM]"). It starts on the drive of the process's current
/// directory and reads the drives again each time it drops down.
class TDriveComboBox : public TControl {
public:
    TDriveComboBox(TForm* parent, int left, int top, int width, int height);

    /// Drive: the selected drive ("C:").
    std::string Drive() const;
    /// Selects `drive` ("C:", "c:" or "c"); a drive the system does not have is not selected.
    void SetDrive(const std::string& drive);

    /// The drives listed, in their order.
    std::vector<std::string> Drives() const;

    /// OnChange: raised whenever the selected drive changes, picked by the user or set
    /// by the program.
    TNotifyEvent OnChange;
    void Notify(UINT code) override;

private:
    /// Lists the drives again, keeping the selected one.
    void Reload();
    /// Selects the listed drive `index` and raises OnChange when the drive changed.
    void Select(int index);

    /// The drives listed, item by item.
    std::vector<std::string> drives_;
    std::string drive_;
};

/// TDirectoryListBox: the folders from the root of a drive down to the current folder,
/// then the current folder's subfolders, one entry 16 pixels high each, drawn as the
/// class library draws them (an open folder for each folder on the way down, a closed one
/// for each subfolder, each level indented). Double-clicking an entry, or Enter on it,
/// makes it the current folder. It starts at the process's current directory. A folder
/// that cannot be read is never entered: the list stays where it was. Each time its
/// window is shown, it reads its folder again (Rescan).
class TDirectoryListBox : public TControl {
public:
    TDirectoryListBox(TForm* parent, int left, int top, int width, int height);
    ~TDirectoryListBox() override;

    /// Directory: the current folder; a drive's root with its separator ("C:\"), any
    /// other folder without one.
    std::string Directory() const;
    /// Moves the list to `folder` (a relative path is taken from the current directory);
    /// a folder on no drive letter (a network path) is not entered.
    void SetDirectory(const std::string& folder);

    /// Drive: the drive of the current folder ("C:").
    std::string Drive() const;
    /// Moves the list to the folder it last showed on `drive` ("C:", "c:" or "c"), at
    /// first the drive's current folder as the system keeps it (its root unless the
    /// process moved there); the drive it is already on changes nothing.
    void SetDrive(const std::string& drive);

    /// The entries' texts, top to bottom.
    std::vector<std::string> Entries() const;

    /// Reads the current folder again, so that the subfolders made or removed since show
    /// as they are now; when the current folder itself has gone, the list moves up to
    /// the nearest folder above it that is still there.
    void Rescan();

    void Notify(UINT code) override;
    /// Draws one entry: its folder glyph, indented by its depth, and its name.
    void Draw(const DRAWITEMSTRUCT& item) override;
    /// Reads the folder again (Rescan).
    void Shown() override;

private:
    /// The list's window procedure, which takes Enter on an entry.
    static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);

    /// One entry: its folder, how deep it lies, and whether it is on the way down to the
    /// current folder (drawn open) or a subfolder (drawn closed).
    struct Entry {
        std::string folder;
        int level;
        bool open;
    };

    /// Shows `folder` (absolute, no trailing separator but on a root) if it can be read;
    /// true when it did.
    bool Enter(const std::string& folder);
    /// Enters the folder of the selected entry.
    void OpenSelected();
    /// Lists the way down to the current folder, then `subfolders`.
    void Fill(const std::vector<std::string>& subfolders);

    std::string folder_;
    std::vector<Entry> entries_;
    std::vector<std::string> subfolders_;
    std::map<std::string, std::string> lastFolderOfDrive_;
};
