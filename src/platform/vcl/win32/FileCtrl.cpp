#include "FileCtrl.h"

#include "windows/Win32.h"

#include <algorithm>
#include <commctrl.h>

using platform::win32::Utf16Of;
using platform::win32::WideName;

namespace {

constexpr int kEntryHeight = 16;
constexpr int kIndent = 8;
constexpr int kGlyphWidth = 16;
/// How far the drive box's list drops below its field.
constexpr int kDropHeight = 200;
/// The subclass id of the folder list's window procedure.
constexpr UINT_PTR kListHook = 1;

std::string Utf8Of(std::wstring_view wide) { return platform::win32::Utf8Of(wide); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// While it lives, a drive that does not answer (no medium) makes this thread's calls
/// fail instead of the system asking the user for a medium.
class QuietDriveErrors {
public:
    QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_); }
    ~QuietDriveErrors() { SetThreadErrorMode(previous_, nullptr); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    DWORD previous_ = 0;
};

/// The drive that `text` names ("C:", "c:", "c", "C:\..."), as "C:"; empty for none.
std::string DriveName(const std::string& text)
{
    if (text.empty() || !IsLetter(text[0]) || (text.size() > 1 && text[1] != ':'))
        return {};
    return std::string {Upper(text[0]), ':'};
}

/// The root folder of `drive` ("C:\").
std::string RootOf(const std::string& drive) { return drive + "\\"; }

bool IsRoot(const std::string& folder) { return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\'; }

/// The computer's drives as the system lists them, "C:" and so on, in its order.
std::vector<std::string> LogicalDrives()
{
    std::vector<std::string> drives;
    const DWORD size = GetLogicalDriveStringsW(0, nullptr);
    if (size == 0)
        return drives;
    std::wstring list(size, L'\0');
    const DWORD written = GetLogicalDriveStringsW(size, list.data());
    for (std::size_t at = 0; at < written && list[at] != L'\0';) {
        const std::size_t end = list.find(L'\0', at);
        const std::string drive = DriveName(Utf8Of(std::wstring_view(list).substr(at, end - at)));
        if (!drive.empty())
            drives.push_back(drive);
        at = end + 1;
    }
    return drives;
}

/// How the drive box shows `drive`: the lower-case letter and colon, then the volume's
/// label in brackets where it has one. A drive that does not answer (no medium) shows
/// its letter alone, without the system asking for a medium.
std::string DriveText(const std::string& drive)
{
    std::string text {static_cast<char>(drive[0] - 'A' + 'a'), ':'};
    const std::wstring root = Utf16Of(RootOf(drive));
    wchar_t label[MAX_PATH + 1] = {};
    const QuietDriveErrors quiet;
    const BOOL answered = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    if (answered && label[0] != L'\0')
        text += " [" + Utf8Of(label) + "]";
    return text;
}

/// `folder` made absolute against the current directory (a drive's own current folder
/// for "D:"), its separators turned and "." and ".." taken away, with no trailing
/// separator except on a root, and its drive letter in upper case; empty when it names
/// no folder on a drive.
std::string NormalFolder(const std::string& folder)
{
    if (folder.empty())
        return {};
    const std::wstring wide = Utf16Of(folder);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size)
        return {};
    full.resize(written);
    std::string out = Utf8Of(full);
    if (DriveName(out).empty() || out.size() < 3 || out[2] != '\\')
        return {};
    out[0] = Upper(out[0]);
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

/// The folder that holds `folder`; a root has none and gives itself.
std::string ParentFolder(const std::string& folder)
{
    if (IsRoot(folder))
        return folder;
    const std::size_t last = folder.rfind('\\');
    return last <= 2 ? folder.substr(0, 3) : folder.substr(0, last);
}

bool IsFolder(const std::string& folder)
{
    const QuietDriveErrors quiet;
    const DWORD attributes = GetFileAttributesW(WideName(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// The folder the process is in, or the first drive's root when that is on no drive.
std::string CurrentFolder()
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    const DWORD written = size == 0 ? 0 : GetCurrentDirectoryW(size, current.data());
    current.resize(written < size ? written : 0);
    const std::string folder = NormalFolder(Utf8Of(current));
    if (!folder.empty())
        return folder;
    const std::vector<std::string> drives = LogicalDrives();
    return RootOf(drives.empty() ? std::string("C:") : drives.front());
}

/// The subfolders of `folder` that are not hidden, by name without regard to case; false
/// when the folder cannot be read.
bool ReadSubfolders(const std::string& folder, std::vector<std::string>& names)
{
    const std::wstring pattern = WideName(IsRoot(folder) ? folder + "*" : folder + "\\*");
    const QuietDriveErrors quiet;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchLimitToDirectories,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    std::vector<std::wstring> wide;
    if (search == INVALID_HANDLE_VALUE) {
        // A root that holds nothing has not even "." to find.
        if (GetLastError() != ERROR_FILE_NOT_FOUND || !IsFolder(folder))
            return false;
    } else {
        do {
            const std::wstring_view name(found.cFileName);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
                && name != L"." && name != L"..")
                wide.emplace_back(name);
        } while (FindNextFileW(search, &found));
        const DWORD error = GetLastError();
        FindClose(search);
        if (error != ERROR_NO_MORE_FILES)
            return false;
    }
    std::sort(wide.begin(), wide.end(), [](const std::wstring& a, const std::wstring& b) {
        const int c = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE);
        return c != CSTR_EQUAL ? c == CSTR_LESS_THAN : a < b;
    });
    names.clear();
    for (const std::wstring& name : wide)
        names.push_back(Utf8Of(name));
    return true;
}

/// Draws a folder, open or closed, in the 16 x 16 box at (x, y), with plain GDI.
void DrawFolder(HDC dc, int x, int y, bool open)
{
    const HPEN edge = CreatePen(PS_SOLID, 1, RGB(128, 96, 0));
    const HBRUSH back = CreateSolidBrush(RGB(224, 176, 48));
    const HBRUSH front = CreateSolidBrush(RGB(255, 224, 112));
    const HGDIOBJ oldPen = SelectObject(dc, edge);
    const HGDIOBJ oldBrush = SelectObject(dc, back);
    // The tab, then the folder's back.
    const POINT tab[] = {{x + 1, y + 5}, {x + 2, y + 3}, {x + 6, y + 3}, {x + 7, y + 5}};
    Polygon(dc, tab, 4);
    Rectangle(dc, x + 1, y + 5, x + 15, y + 14);
    SelectObject(dc, front);
    if (open) {
        // The front leans out of the back, as a folder opened.
        const POINT flap[] = {{x + 4, y + 8}, {x + 16, y + 8}, {x + 13, y + 13}, {x + 1, y + 13}};
        Polygon(dc, flap, 4);
    } else {
        Rectangle(dc, x + 1, y + 7, x + 15, y + 14);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(front);
    DeleteObject(back);
    DeleteObject(edge);
}

} // namespace

TDriveComboBox::TDriveComboBox(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, L"COMBOBOX", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, left, top, width,
               height + kDropHeight)
{
    // The window's height is its field's: the field is made as high as laid out, its
    // item's height moved until the system's frame around it makes up the rest.
    for (int tries = 0; tries < 3; ++tries) {
        RECT field;
        GetWindowRect(Handle(), &field);
        const LRESULT itemHeight = SendMessageW(Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
        if (itemHeight == CB_ERR || field.bottom - field.top == height)
            break;
        SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight + height - (field.bottom - field.top));
    }
    drive_ = DriveName(CurrentFolder());
    Reload();
}

std::string TDriveComboBox::Drive() const { return drive_; }

void TDriveComboBox::SetDrive(const std::string& drive)
{
    const std::string name = DriveName(drive);
    auto at = std::find(drives_.begin(), drives_.end(), name);
    if (at == drives_.end()) {
        Reload();
        at = std::find(drives_.begin(), drives_.end(), name);
    }
    if (!name.empty() && at != drives_.end())
        Select(static_cast<int>(at - drives_.begin()));
}

std::vector<std::string> TDriveComboBox::Drives() const { return drives_; }

void TDriveComboBox::Notify(UINT code)
{
    if (code == CBN_DROPDOWN) {
        Reload();
    } else if (code == CBN_SELCHANGE) {
        Select(static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)));
    }
}

void TDriveComboBox::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(drives_.size()))
        return;
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (drives_[static_cast<std::size_t>(index)] == drive_)
        return;
    drive_ = drives_[static_cast<std::size_t>(index)];
    if (OnChange)
        DispatchEvent([this] { OnChange(this); });
}

void TDriveComboBox::Reload()
{
    std::vector<std::string> drives = LogicalDrives();
    // A drive that has gone stays listed while it is selected, so that the selection
    // never changes behind the user's back.
    if (!drive_.empty() && std::find(drives.begin(), drives.end(), drive_) == drives.end())
        drives.push_back(drive_);
    drives_ = drives;
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& drive : drives_) {
        const std::wstring text = Utf16Of(DriveText(drive));
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const auto at = std::find(drives_.begin(), drives_.end(), drive_);
    SendMessageW(Handle(), CB_SETCURSEL, at == drives_.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at - drives_.begin()),
                 0);
}

LRESULT CALLBACK TDirectoryListBox::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data)
{
    auto* owner = reinterpret_cast<TDirectoryListBox*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter is the list's own, not the dialog manager's.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS | DefSubclassProc(window, message, wParam, lParam);
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            owner->OpenSelected();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r')
            return 0;
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TDirectoryListBox::TDirectoryListBox(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, L"LISTBOX",
               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY
                   | LBS_NOINTEGRALHEIGHT,
               left, top, width, height, {}, WS_EX_CLIENTEDGE)
{
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, kEntryHeight);
    SetWindowSubclass(Handle(), ListProc, kListHook, reinterpret_cast<DWORD_PTR>(this));
    const std::string start = CurrentFolder();
    if (!Enter(start)) {
        // The current directory cannot be read: show it, with no subfolders.
        folder_ = start;
        lastFolderOfDrive_[Drive()] = folder_;
        Fill({});
    }
}

TDirectoryListBox::~TDirectoryListBox()
{
    RemoveWindowSubclass(Handle(), ListProc, kListHook);
}

std::string TDirectoryListBox::Directory() const { return folder_; }

void TDirectoryListBox::SetDirectory(const std::string& folder)
{
    const std::string normal = NormalFolder(folder);
    if (!normal.empty())
        Enter(normal);
}

std::string TDirectoryListBox::Drive() const { return DriveName(folder_); }

void TDirectoryListBox::SetDrive(const std::string& drive)
{
    const std::string name = DriveName(drive);
    if (name.empty() || name == Drive())
        return;
    const auto last = lastFolderOfDrive_.find(name);
    if (last != lastFolderOfDrive_.end() && Enter(last->second))
        return;
    const std::string current = NormalFolder(name);
    if (current.empty() || !Enter(current))
        Enter(RootOf(name));
}

std::vector<std::string> TDirectoryListBox::Entries() const
{
    std::vector<std::string> out;
    const int count = static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        const LRESULT copied = SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
        out.push_back(Utf8Of(text));
    }
    return out;
}

void TDirectoryListBox::Rescan()
{
    std::string folder = folder_;
    while (!IsRoot(folder) && !IsFolder(folder))
        folder = ParentFolder(folder);
    std::vector<std::string> subfolders;
    if (!ReadSubfolders(folder, subfolders) || (folder == folder_ && subfolders == subfolders_))
        return;
    const LRESULT selected = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
    const std::string chosen = (selected >= 0 && selected < static_cast<LRESULT>(entries_.size()))
        ? entries_[static_cast<std::size_t>(selected)].folder
        : std::string();
    folder_ = folder;
    lastFolderOfDrive_[Drive()] = folder_;
    Fill(subfolders);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].folder == chosen)
            SendMessageW(Handle(), LB_SETCURSEL, i, 0);
    }
}

void TDirectoryListBox::Notify(UINT code)
{
    if (code == LBN_DBLCLK)
        OpenSelected();
}

void TDirectoryListBox::OpenSelected()
{
    const LRESULT selected = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
    if (selected < 0 || selected >= static_cast<LRESULT>(entries_.size()))
        return;
    const std::string folder = entries_[static_cast<std::size_t>(selected)].folder;
    DispatchEvent([&] { Enter(folder); });
}

void TDirectoryListBox::Shown() { Rescan(); }

void TDirectoryListBox::Draw(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    const RECT& box = item.rcItem;
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &box, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID < entries_.size()) {
        const Entry& entry = entries_[item.itemID];
        const int x = box.left + 2 + entry.level * kIndent;
        DrawFolder(dc, x, box.top + (box.bottom - box.top - kEntryHeight) / 2, entry.open);
        const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, item.itemID, 0);
        std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        const LRESULT copied = SendMessageW(Handle(), LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        RECT textBox = box;
        textBox.left = x + kGlyphWidth + 3;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), copied > 0 ? static_cast<int>(copied) : 0, &textBox,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &box);
}

bool TDirectoryListBox::Enter(const std::string& folder)
{
    std::vector<std::string> subfolders;
    if (!ReadSubfolders(folder, subfolders))
        return false;
    folder_ = folder;
    lastFolderOfDrive_[Drive()] = folder_;
    Fill(subfolders);
    return true;
}

void TDirectoryListBox::Fill(const std::vector<std::string>& subfolders)
{
    const HWND list = Handle();
    entries_.clear();
    auto add = [&](const std::string& text, const std::string& folder, int level, bool open) {
        entries_.push_back({folder, level, open});
        const std::wstring wide = Utf16Of(text);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    };

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // The drive's root, then each folder on the way down to the current one.
    const std::string root = RootOf(Drive());
    add(root, root, 0, true);
    int level = 0;
    std::string path = root;
    for (std::size_t at = 3; at < folder_.size();) {
        std::size_t end = folder_.find('\\', at);
        if (end == std::string::npos)
            end = folder_.size();
        const std::string part = folder_.substr(at, end - at);
        path = IsRoot(path) ? path + part : path + "\\" + part;
        add(part, path, ++level, true);
        at = end + 1;
    }
    const std::size_t current = entries_.size() - 1;
    const std::string prefix = IsRoot(folder_) ? folder_ : folder_ + "\\";
    for (const std::string& name : subfolders)
        add(name, prefix + name, level + 1, false);
    SendMessageW(list, LB_SETCURSEL, current, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    subfolders_ = subfolders;
}
