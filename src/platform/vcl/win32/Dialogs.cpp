#include "Dialogs.h"

#include "Forms.h"
#include "SysUtils.h"
#include "Utf8Path.h"
#include "windows/Win32.h"

#include <commdlg.h>
#include <vector>

using platform::win32::Utf16Of;

namespace {

/// The UTF-8 form of the wide API's text.
std::string WideUtf8(std::wstring_view wide) { return platform::win32::Utf8Of(wide); }

constexpr TOpenOptions kOpenOptions = ofHideReadOnly | ofPathMustExist | ofEnableSizing;
constexpr TFontDialogOptions kFontOptions = fdEffects | fdForceFontExist | fdLimitSize;
/// The largest size the font dialog takes where no limit is set, in points, so that
/// heights stay in range.
constexpr int kLargestPoints = 100000;
/// Room for a confirmed name, in UTF-16 code units: as long as the system's paths get.
constexpr DWORD kNameRoom = 32768;

/// The window that a dialog belongs to: the active window of this thread, else the main form's.
HWND DialogOwner()
{
    if (const HWND active = GetActiveWindow())
        return active;
    return (Application != nullptr && Application->MainForm() != nullptr) ? Application->MainForm()->Handle() : nullptr;
}

/// Throws Exception for a dialog that failed, rather than being cancelled.
void CheckDialogError(const char* dialog)
{
    if (const DWORD error = CommDlgExtendedError())
        throw Exception(std::string(dialog) + ": the system's dialog failed (error " + std::to_string(error) + ")");
}

/// The open dialog's hook: when the user confirms a name, the dialog's FileName becomes its
/// full path and OnCanClose has the last word; refused, the dialog stays open.
UINT_PTR CALLBACK OpenHook(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return 0;
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notice->hdr.code != CDN_FILEOK)
        return 0;
    auto* owner = reinterpret_cast<TOpenDialog*>(notice->lpOFN->lCustData);
    owner->FileName = WideUtf8(notice->lpOFN->lpstrFile);
    bool canClose = true;
    if (owner->OnCanClose)
        DispatchEvent([&] { owner->OnCanClose(owner, canClose); });
    if (canClose)
        return 0;
    SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
    return 1;
}

/// The screen's pixels per inch, which the font dialog converts heights and points at.
int ScreenPixelsPerInch()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : TFont::PixelsPerInch;
}

} // namespace

bool TOpenDialog::Execute()
{
    if (Options & ~kOpenOptions)
        throw Exception("TOpenDialog: unsupported options");
    // A preset whose folder exists opens that folder with the file chosen; else only its
    // name is offered.
    std::string preset = FileName;
    if (!preset.empty()) {
        const std::filesystem::path path = PathOf(preset);
        if (!path.has_parent_path() || !DirectoryExists(Utf8Of(path.parent_path())))
            preset = Utf8Of(path.filename());
    }
    std::wstring name = Utf16Of(preset);
    if (name.size() >= kNameRoom)
        name.clear();
    std::vector<wchar_t> buffer(kNameRoom, L'\0');
    std::copy(name.begin(), name.end(), buffer.begin());
    const std::wstring initialDir = Utf16Of(InitialDir);

    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = kNameRoom;
    dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    if (Options & ofHideReadOnly)
        dialog.Flags |= OFN_HIDEREADONLY;
    if (Options & ofPathMustExist)
        dialog.Flags |= OFN_PATHMUSTEXIST;
    if (Options & ofEnableSizing)
        dialog.Flags |= OFN_ENABLESIZING;
    dialog.lpfnHook = OpenHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(this);

    const std::string before = FileName;
    if (GetOpenFileNameW(&dialog)) {
        FileName = WideUtf8(buffer.data());
        return true;
    }
    // Refused by OnCanClose and then cancelled, the name goes back to what it was.
    FileName = before;
    CheckDialogError("TOpenDialog");
    return false;
}

bool TFontDialog::Execute()
{
    if (Options & ~kFontOptions)
        throw Exception("TFontDialog: unsupported options");
    // The dialog shows sizes in points at the screen's resolution; the font's heights are
    // at the layout's, so that the choice does not depend on the display's scaling.
    const int screenDpi = ScreenPixelsPerInch();
    LOGFONTW chosen {};
    const std::wstring face = Utf16Of(font_.Name()).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), chosen.lfFaceName);
    chosen.lfHeight = MulDiv(font_.Height(), screenDpi, TFont::PixelsPerInch);
    chosen.lfWeight = (font_.Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    chosen.lfItalic = (font_.Style() & fsItalic) ? TRUE : FALSE;
    chosen.lfUnderline = (font_.Style() & fsUnderline) ? TRUE : FALSE;
    chosen.lfStrikeOut = (font_.Style() & fsStrikeOut) ? TRUE : FALSE;
    chosen.lfCharSet = font_.Charset();

    CHOOSEFONTW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner();
    dialog.lpLogFont = &chosen;
    // Every device lists the installed faces, which are the screen's.
    dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (Options & fdForceFontExist)
        dialog.Flags |= CF_FORCEFONTEXIST;
    if (Options & fdLimitSize) {
        dialog.Flags |= CF_LIMITSIZE;
        // A limit of 0 is none.
        dialog.nSizeMin = MinFontSize > 0 ? MinFontSize : 0;
        dialog.nSizeMax = MaxFontSize > 0 ? MaxFontSize : kLargestPoints;
    }
    if (Options & fdEffects) {
        dialog.Flags |= CF_EFFECTS;
        dialog.rgbColors = ColorToRGB(font_.Color());
    }
    if (!ChooseFontW(&dialog)) {
        CheckDialogError("TFontDialog");
        return false;
    }

    font_.SetName(WideUtf8(chosen.lfFaceName));
    font_.SetHeight(-MulDiv(dialog.iPointSize, TFont::PixelsPerInch, 720));
    TFontStyles style = 0;
    if (chosen.lfWeight >= FW_BOLD)
        style |= fsBold;
    if (chosen.lfItalic)
        style |= fsItalic;
    if (Options & fdEffects) {
        if (chosen.lfUnderline)
            style |= fsUnderline;
        if (chosen.lfStrikeOut)
            style |= fsStrikeOut;
        font_.SetColor(static_cast<TColor>(dialog.rgbColors));
    } else {
        style |= font_.Style() & (fsUnderline | fsStrikeOut);
    }
    font_.SetStyle(style);
    font_.SetCharset(chosen.lfCharSet);
    return true;
}
