/*
 * Lists drives and folders for a drive combo box and a folder list. Drives come from a lister that
 * can be installed or, by default, from this process's mount table: the root, mounts under /media,
 * /mnt and /run/media, and the mount that holds HOME. TDriveComboBox stores each drive's path as
 * item data and reads the drives again before it drops down. TDirectoryListBox shows the drive's
 * root, each folder down to the current one and that folder's visible subfolders. It remembers the
 * last folder on each drive and rescans when it is shown or its window activates.
 */
#include "FileCtrl.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Row height in pixels, also used as the icon size; kIndent is the extra left offset per depth
// level.
constexpr int kEntryHeight = 16;
constexpr int kIndent = 8;
// Item data roles: kPathRole holds an entry's full path as bytes, kLevelRole its depth from the
// drive's root.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;

DriveLister& Lister()
{
    // A function-local static, built on first use, that stays empty until SetDriveLister installs
    // a lister.
    static DriveLister lister;
    return lister;
}

// An empty lister tests false, so the mount table decides.
std::vector<std::string> Drives() { return Lister() ? Lister()() : MountedDrives(); }

/// A mount point as the mount table writes it: space, tab, newline and backslash are
/// escaped as three octal digits.
std::string Unescape(const std::string& field)
{
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // i + 3 < size makes sure three digits follow; a backslash without three octal digits is
        // copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
            // For a\040b the digits give 0×64 + 4×8 + 0 = 32, a space; i += 3 plus the loop's ++i
            // then steps past the escape.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

/// The mount points of this process's mount table (the fifth field of each line).
std::vector<std::string> MountPoints()
{
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string field;
        // Reads whitespace-separated fields and stops early on a short line, so a line with fewer
        // than five fields adds nothing; only index 4 is kept.
        for (int i = 0; i < 5 && fields >> field; ++i) {
            if (i == 4)
                points.push_back(Unescape(field));
        }
    }
    return points;
}

/// Whether `path` is `folder` or lies below it.
bool Within(const std::string& path, const std::string& folder)
{
    // The root needs its own case: the general test would need path[1] to be '/', which rejects
    // /home.
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // A prefix alone is not enough: /mediax is not within /media, but /media and /media/usb are.
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

/// `folder` made absolute against the current directory and lexically normal, with no
/// trailing separator except on "/".
std::string NormalFolder(const std::string& folder)
{
    fs::path p(folder);
    // If the current directory cannot be read, current_path gives an empty path and p stays
    // relative.
    if (p.is_relative()) {
        std::error_code ec;
        p = fs::current_path(ec) / p;
    }
    std::string s = p.lexically_normal().string();
    // lexically_normal keeps a trailing separator (a/b/ stays a/b/), so it is trimmed here; /
    // itself is never trimmed.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string CurrentFolder()
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // Falls back to the root when the current directory cannot be read.
    return ec ? std::string("/") : NormalFolder(cwd.string());
}

/// The visible subfolders of `folder`, by name without regard to case; false when the
/// folder cannot be read.
bool ReadSubfolders(const std::string& folder, std::vector<std::string>& names)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // names is cleared only once the folder opens; an error later in the loop returns false with
    // the names read so far.
    if (ec)
        return false;
    names.clear();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        // Names starting with a dot are skipped; a stat error counts as not a folder, and
        // is_directory follows links, so a link to a folder is listed.
        if (!name.empty() && name[0] != '.' && it->is_directory(statError))
            names.push_back(name);
    }
    if (ec)
        return false;
    // Compares without regard to case, then by bytes to break ties: Docs and docs are equal
    // ignoring case, and Docs comes first by bytes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return true;
}

/// Draws each entry indented by its depth, kEntryHeight pixels high.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Widened by the entry's indent so deep names are not clipped; the height is fixed
        // whatever the style suggests.
        size.setWidth(size.width() + index.data(kLevelRole).toInt() * kIndent);
        size.setHeight(kEntryHeight);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // Moves the item's drawing area right by depth × kIndent, so depth 2 starts 16 pixels in.
        indented.rect.setLeft(option.rect.left() + index.data(kLevelRole).toInt() * kIndent);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

} // namespace

DriveLister SetDriveLister(DriveLister lister)
{
    // Hands back the lister it replaces so a caller can restore it; installing an empty one brings
    // back the mount-table default.
    DriveLister previous = std::move(Lister());
    Lister() = std::move(lister);
    return previous;
}

std::vector<std::string> MountedDrives()
{
    const std::vector<std::string> mounts = MountPoints();
    std::set<std::string> drives;
    for (const std::string& m : mounts) {
        // Within also matches equality, so a mount exactly at /mnt is listed too; the set sorts
        // entries and removes duplicates.
        if (Within(m, "/media") || Within(m, "/mnt") || Within(m, "/run/media"))
            drives.insert(m);
    }
    const char* home = std::getenv("HOME");
    // Only an absolute HOME counts; the longest mount point that contains the home folder is the
    // one it lives on, and nothing is added when that is the root.
    if (home != nullptr && home[0] == '/') {
        const std::string folder = NormalFolder(home);
        std::string holder = "/";
        for (const std::string& m : mounts) {
            if (Within(folder, m) && m.size() > holder.size())
                holder = m;
        }
        if (holder != "/")
            drives.insert(holder);
    }
    // Root is removed from the set and put first, so the result is always / followed by the others
    // in sorted order.
    drives.erase("/");
    std::vector<std::string> out {"/"};
    out.insert(out.end(), drives.begin(), drives.end());
    return out;
}

std::string DriveOfFolder(const std::string& folder)
{
    // The longest listed drive that contains folder wins: with drives / and /media/usb,
    // /media/usb/photos gives /media/usb, and anything else gives /.
    std::string best = "/";
    for (const std::string& drive : Drives()) {
        if (Within(folder, drive) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

/// The drive box's combo box: it reads the drives again before it drops down.
class TDriveComboBox::Box : public QComboBox {
public:
    explicit Box(TDriveComboBox* owner) : owner_(owner) {}

    void showPopup() override
    {
        // Reloads before the list opens, so drives mounted since the last look appear.
        owner_->Reload();
        QComboBox::showPopup();
    }

private:
    TDriveComboBox* owner_;
};

TDriveComboBox::TDriveComboBox(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, new Box(this), left, top, width, height), box_(static_cast<Box*>(Widget()))
{
    Reload();
    {
        // Blocked so that the initial selection does not raise OnChange.
        const QSignalBlocker blocker(box_);
        box_->setCurrentIndex(box_->findData(QByteArray::fromStdString(DriveOfFolder(CurrentFolder()))));
    }
    // Only index changes made outside Reload reach OnChange, because Reload blocks the box's
    // signals.
    QObject::connect(box_, &QComboBox::currentIndexChanged, box_, [this] {
        if (OnChange)
            DispatchEvent([this] { OnChange(this); });
    });
}

// Empty when nothing is selected, because an invalid item-data value converts to an empty byte
// array.
std::string TDriveComboBox::Drive() const { return box_->currentData().toByteArray().toStdString(); }

void TDriveComboBox::SetDrive(const std::string& drive)
{
    // An unknown drive causes one reload; if it is still missing, the selection stays as it is.
    // This change is not blocked, so OnChange fires.
    int index = box_->findData(QByteArray::fromStdString(drive));
    if (index < 0) {
        Reload();
        index = box_->findData(QByteArray::fromStdString(drive));
    }
    if (index >= 0)
        box_->setCurrentIndex(index);
}

std::vector<std::string> TDriveComboBox::Drives() const
{
    std::vector<std::string> out;
    for (int i = 0; i < box_->count(); ++i)
        out.push_back(box_->itemData(i).toByteArray().toStdString());
    return out;
}

void TDriveComboBox::Reload()
{
    // Without the blocker, clear() and the refill would change the index and raise OnChange on
    // every reload, even when the selection ends up the same.
    const QSignalBlocker blocker(box_);
    const std::string selected = Drive();
    std::vector<std::string> drives = ::Drives();
    // A drive that has gone stays listed while it is selected, so that the selection
    // never changes behind the user's back.
    if (!selected.empty() && std::find(drives.begin(), drives.end(), selected) == drives.end())
        drives.push_back(selected);
    const QIcon icon = box_->style()->standardIcon(QStyle::SP_DriveHDIcon);
    box_->clear();
    for (const std::string& drive : drives)
        box_->addItem(icon, QString::fromStdString(drive), QByteArray::fromStdString(drive));
    // Restores the earlier selection by its path.
    box_->setCurrentIndex(box_->findData(QByteArray::fromStdString(selected)));
}

/// The folder list's widget: double-click or Enter on an entry enters its folder.
class TDirectoryListBox::List : public QListWidget {
public:
    explicit List(TDirectoryListBox* owner) : owner_(owner)
    {
        setItemDelegate(new EntryDelegate(this));
        setIconSize(QSize(kEntryHeight, kEntryHeight));
        setUniformItemSizes(true);
    }

    /// Enters the folder of `item`.
    void Open(const QListWidgetItem* item)
    {
        if (item != nullptr) {
            // The path is copied out of the item because Enter refills the list, which deletes the
            // item.
            const std::string folder = item->data(kPathRole).toByteArray().toStdString();
            DispatchEvent([&] { owner_->Enter(folder); });
        }
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QListWidget::showEvent(e);
        // Rescans each time the list is shown, so folders added or removed while it was hidden are
        // picked up.
        DispatchEvent([this] { owner_->Rescan(); });
    }

    bool event(QEvent* e) override
    {
        // The window passes its activation on to its children.
        if (e->type() == QEvent::WindowActivate)
            DispatchEvent([this] { owner_->Rescan(); });
        return QListWidget::event(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The base handler is not called, so double-clicks with other buttons do nothing.
        if (e->button() == Qt::LeftButton)
            Open(itemAt(e->position().toPoint()));
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Both the main Return key and the keypad Enter open the current entry; other keys go to
        // the base class for navigation.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            Open(currentItem());
        else
            QListWidget::keyPressEvent(e);
    }

private:
    TDirectoryListBox* owner_;
};

TDirectoryListBox::TDirectoryListBox(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, new List(this), left, top, width, height), list_(static_cast<List*>(Widget()))
{
    const std::string start = CurrentFolder();
    // If the current directory cannot be read, it is still made the current folder and remembered
    // for its drive, and the list shows its path with no subfolders.
    if (!Enter(start)) {
        // The current directory cannot be read: show it, with no subfolders.
        folder_ = start;
        lastFolderOfDrive_[Drive()] = folder_;
        std::vector<std::string> none;
        Fill(none);
    }
}

std::string TDirectoryListBox::Directory() const
{
    // A drive's root other than / gets a trailing delimiter: /media/usb gives /media/usb/, while /
    // and folders below a drive are returned as stored.
    return (folder_ != "/" && folder_ == Drive()) ? folder_ + "/" : folder_;
}

// Normalised so that relative or trailing-slash forms match stored folders; an unreadable folder
// leaves everything unchanged.
void TDirectoryListBox::SetDirectory(const std::string& folder) { Enter(NormalFolder(folder)); }

std::string TDirectoryListBox::Drive() const { return DriveOfFolder(folder_); }

void TDirectoryListBox::SetDrive(const std::string& drive)
{
    // The same drive is a no-op, which keeps the current folder.
    if (drive == Drive())
        return;
    const auto last = lastFolderOfDrive_.find(drive);
    // Goes back to the last folder used on that drive; if it is gone or unreadable, falls back to
    // the drive's root, and if that fails too nothing changes.
    if (last != lastFolderOfDrive_.end() && Enter(last->second))
        return;
    Enter(drive);
}

std::vector<std::string> TDirectoryListBox::Entries() const
{
    std::vector<std::string> out;
    // Entry texts in list order: the drive, each folder down to the current one, then the
    // subfolders.
    for (int i = 0; i < list_->count(); ++i)
        out.push_back(list_->item(i)->text().toStdString());
    return out;
}

void TDirectoryListBox::Rescan()
{
    std::string folder = folder_;
    std::error_code ec;
    // Walks up to the nearest existing ancestor: if /media/usb/a/b was removed, the list moves to
    // /media/usb/a. parent_path stops at /.
    while (folder != "/" && !fs::is_directory(folder, ec))
        folder = fs::path(folder).parent_path().string();
    std::vector<std::string> subfolders;
    // Skips the rebuild when nothing changed, so activating the window does not reset the list's
    // scroll position or selection.
    if (!ReadSubfolders(folder, subfolders) || (folder == folder_ && subfolders == subfolders_))
        return;
    const QListWidgetItem* chosen = list_->currentItem();
    // The selection is remembered by path, because Fill deletes every item.
    const QByteArray chosenPath = chosen != nullptr ? chosen->data(kPathRole).toByteArray() : QByteArray();
    folder_ = folder;
    lastFolderOfDrive_[Drive()] = folder_;
    Fill(subfolders);
    // If the remembered entry is gone, the current-folder entry that Fill chose stays selected.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->data(kPathRole).toByteArray() == chosenPath)
            list_->setCurrentRow(i);
    }
}

bool TDirectoryListBox::Enter(const std::string& folder)
{
    std::vector<std::string> subfolders;
    if (!ReadSubfolders(folder, subfolders))
        return false;
    // folder_ changes only after the read succeeds, so a failed Enter leaves the list as it was.
    folder_ = folder;
    lastFolderOfDrive_[Drive()] = folder_;
    Fill(subfolders);
    return true;
}

void TDirectoryListBox::Fill(const std::vector<std::string>& subfolders)
{
    // Taken from the new folder_, so the root row and the remembered folder belong to the folder
    // being shown.
    const std::string drive = Drive();
    const QIcon open = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const std::string& text, const std::string& path, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, QString::fromStdString(text), list_);
        item->setData(kPathRole, QByteArray::fromStdString(path));
        item->setData(kLevelRole, level);
    };

    list_->clear();
    // The drive's root, then each folder on the way down to the current one.
    add(drive, drive, 0, open);
    int level = 0;
    std::string path = drive;
    // The folder's parts below the drive: drive /media/usb and folder /media/usb/a/b give a at
    // depth 1 and b at depth 2.
    const fs::path rest = fs::path(folder_).lexically_relative(drive);
    // Skipped when the folder is the drive itself, where lexically_relative gives . and would add
    // a stray row.
    if (folder_ != drive) {
        for (const fs::path& part : rest) {
            // Avoids a double slash after the root.
            path = (path == "/" ? path : path + "/") + part.string();
            add(part.string(), path, ++level, open);
        }
    }
    // The last row added so far is the current folder itself; it is selected only after the
    // subfolders are added below it.
    QListWidgetItem* current = list_->item(list_->count() - 1);
    const std::string prefix = folder_ == "/" ? folder_ : folder_ + "/";
    for (const std::string& name : subfolders)
        add(name, prefix + name, level + 1, closed);
    list_->setCurrentItem(current);
    list_->scrollToItem(current);
    // Kept so that Rescan can tell whether the folder's contents changed.
    subfolders_ = subfolders;
}
