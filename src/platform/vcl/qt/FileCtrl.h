#pragma once
/// The drive and folder controls: TDriveComboBox lists the drives, TDirectoryListBox
/// the folders of one drive. A drive is a mounted file system that a user browses: "/",
/// the mounts under /media, /mnt and /run/media, and the home folder's file system when
/// it is a mount of its own. A drive is named by its mount point; the drive of a folder
/// is the deepest drive that holds it. Browsing never changes the process's current
/// directory.

#include "Controls.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;

/// Lists the drives, "/" first.
using DriveLister = std::function<std::vector<std::string>()>;

/// Installs the function that the controls list drives with; returns the one it
/// replaces. Null restores the mount table's drives.
DriveLister SetDriveLister(DriveLister lister);

/// The drives that the mount table of this process gives, "/" first, then by name.
std::vector<std::string> MountedDrives();

/// The drive that holds `folder`, an absolute path: the deepest drive it lies in.
std::string DriveOfFolder(const std::string& folder);

/// TDriveComboBox: a drop-down list of the drives. It starts on the drive of the
/// process's current directory and reads the drives again each time it drops down.
class TDriveComboBox : public TControl {
public:
    TDriveComboBox(TForm* parent, int left, int top, int width, int height);

    /// Drive: the selected drive's mount point.
    std::string Drive() const;
    /// Selects `drive`; a drive that is not mounted is not selected.
    void SetDrive(const std::string& drive);

    /// The drives listed, in their order.
    std::vector<std::string> Drives() const;

    /// OnChange: raised whenever the selected drive changes, picked by the user or set
    /// by the program.
    TNotifyEvent OnChange;

private:
    class Box;
    /// Lists the drives again, keeping the selected one.
    void Reload();

    Box* box_;
};

/// TDirectoryListBox: the folders from the root of a drive down to the current folder,
/// then the current folder's subfolders, one entry 16 pixels high each. Double-clicking
/// an entry, or Enter on it, makes it the current folder. It starts at the process's
/// current directory. A folder that cannot be read is never entered: the list stays
/// where it was. Each time its window is shown or becomes active, it reads its folder
/// again (Rescan).
class TDirectoryListBox : public TControl {
public:
    TDirectoryListBox(TForm* parent, int left, int top, int width, int height);

    /// Directory: the current folder; a drive's root with its separator ("/",
    /// "/media/usb/"), any other folder without one.
    std::string Directory() const;
    /// Moves the list to `folder` (a relative path is taken from the current directory).
    void SetDirectory(const std::string& folder);

    /// Drive: the drive of the current folder.
    std::string Drive() const;
    /// Moves the list to the folder it last showed on `drive`, at first the drive's
    /// root; the drive it is already on changes nothing.
    void SetDrive(const std::string& drive);

    /// The entries' texts, top to bottom.
    std::vector<std::string> Entries() const;

    /// Reads the current folder again, so that the subfolders made or removed since show
    /// as they are now; when the current folder itself has gone, the list moves up to
    /// the nearest folder above it that is still there. A folder that cannot be read is
    /// shown as it was. The entry the user had chosen stays chosen while it is listed.
    void Rescan();

private:
    class List;
    /// Shows `folder` (absolute, normal, no trailing separator but on "/") if it can be
    /// read; true when it did.
    bool Enter(const std::string& folder);
    /// Lists the way down to the current folder, then `subfolders`.
    void Fill(const std::vector<std::string>& subfolders);

    List* list_;
    std::string folder_;
    /// The subfolders listed, as Fill was given them.
    std::vector<std::string> subfolders_;
    std::map<std::string, std::string> lastFolderOfDrive_;
};
