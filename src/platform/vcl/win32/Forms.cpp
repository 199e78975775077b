#include "Forms.h"

#include "Controls.h"
#include "Kernel.h"
#include "MessageBox.h"
#include "SysUtils.h"
#include "windows/Win32.h"

#include <algorithm>
#include <commctrl.h>
#include <cwchar>

using platform::win32::Utf16Of;
using platform::win32::Utf8Of;

namespace {

constexpr const wchar_t* kFormClass = L"InkcastForm";

/// Registers the forms' window class once for the process.
void RegisterFormClass(WNDPROC procedure)
{
    static const ATOM atom = [procedure] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kFormClass;
        return RegisterClassExW(&wc);
    }();
    if (atom == 0)
        throw Exception("The window class of the forms cannot be registered");
}

/// The icon resource `name` of the executable at `size` pixels square, or null.
HICON LoadIconResource(const std::string& name, int size)
{
    const std::wstring wide = Utf16Of(name);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), wide.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

/// Calls `body` for every control on `window`.
template <class F>
void ForEachControl(HWND window, F body)
{
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            if (TControl* control = TControl::FromHandle(child))
                (*reinterpret_cast<F*>(param))(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&body));
}

} // namespace

TApplication::TApplication(int&, char**) : exeName_(ExecutablePath()) { Application = this; }

TApplication::~TApplication()
{
    DestroyForms();
    if (smallIcon_ != nullptr)
        DestroyIcon(smallIcon_);
    if (largeIcon_ != nullptr)
        DestroyIcon(largeIcon_);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX controls {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
}

void TApplication::SetIcon(const std::vector<std::string>& images)
{
    if (images.empty())
        return;
    // An executable without the icon keeps the system's default one.
    HICON small = LoadIconResource(images.front(), 16);
    HICON large = LoadIconResource(images.front(), 32);
    for (TForm* form : forms_) {
        SendMessageW(form->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        SendMessageW(form->Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    }
    if (smallIcon_ != nullptr)
        DestroyIcon(smallIcon_);
    if (largeIcon_ != nullptr)
        DestroyIcon(largeIcon_);
    smallIcon_ = small;
    largeIcon_ = large;
}

bool TApplication::ProcessMessage()
{
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    // The dialog manager moves the focus with Tab and the arrows among the controls of
    // the form the message is for.
    HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    const bool ours = root != nullptr
        && std::any_of(forms_.begin(), forms_.end(), [root](TForm* form) { return form->Handle() == root; });
    if (ours && IsDialogMessageW(root, &msg))
        return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

bool TApplication::ProcessMessages()
{
    while (!terminated_ && ProcessMessage()) {
    }
    return !terminated_;
}

void TApplication::Run()
{
    // Each run goes on until it is itself told to end, as a Qt event loop run again does.
    terminated_ = false;
    if (MainForm() != nullptr)
        MainForm()->Show();
    while (!terminated_) {
        if (ProcessMessage())
            continue;
        // The queue is empty: one idle call, then wait for the next message unless the
        // handler asks to be called again at once. The system's own modal loops (message
        // boxes, the common dialogs) never come back here, so no idle call is made while
        // one is open.
        const bool done = DoIdle();
        if (done && !terminated_)
            WaitMessage();
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

TForm::TForm(TApplication* owner, const TFormLayout& layout)
{
    RegisterFormClass(&TForm::WindowProc);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    if (layout.border == bsDialog)
        exStyle |= WS_EX_DLGMODALFRAME;
    else if (layout.minimizeBox)
        style |= WS_MINIMIZEBOX;
    // The window is as large as its frame needs for the client area to be the layout's size.
    RECT frame {0, 0, layout.clientWidth, layout.clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const std::wstring caption = Utf16Of(layout.caption);
    // The window procedure knows the form from WM_NCCREATE on; the form keeps the window
    // only once it is made.
    window_ = CreateWindowExW(exStyle, kFormClass, caption.c_str(), style, layout.left, layout.top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) {
        const DWORD error = GetLastError();
        throw Exception("The window \"" + layout.caption + "\" cannot be made (error " + std::to_string(error) + ")");
    }
    if (owner != nullptr) {
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(owner->Icon(true)));
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(owner->Icon(false)));
    }
    font_.SetName("ＭＳ Ｐゴシック");
    font_.SetHeight(-12);
    font_.SetCharset(SHIFTJIS_CHARSET);
    font_.SetColor(clWindowText);
    ApplyFont();
}

TForm::~TForm()
{
    // The window's last messages no longer reach this form.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (fontHandle_ != nullptr)
        DeleteObject(fontHandle_);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
            control->Notify(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (TControl* control = TControl::FromHandle(header->hwndFrom)) {
            control->Notify(header->code);
            return 0;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (TControl* control = TControl::FromHandle(item->hwndItem)) {
            control->Draw(*item);
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC: {
        // Labels and check boxes on the form's face colour, in the font's colour.
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ColorToRGB(font_.Color()));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(fontHandle_);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window_, &paint);
        if (OnPaint)
            DispatchEvent([this] { OnPaint(this); });
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus))
                focus_ = focus;
        } else if (!IsIconic(window_)) {
            if (focus_ == nullptr || !IsChild(window_, focus_) || !IsWindowEnabled(focus_))
                focus_ = GetNextDlgTabItem(window_, nullptr, FALSE);
            if (focus_ != nullptr) {
                SetFocus(focus_);
                return 0;
            }
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            ForEachControl(window_, [](TControl* control) { control->Shown(); });
        break;
    case WM_CLOSE:
        // The window stays until its form is destroyed; the main form's close ends the
        // message loop, which then destroys the forms.
        Hide();
        if (Application != nullptr && Application->MainForm() == this)
            Application->Terminate();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

std::string TForm::Caption() const
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
    return Utf8Of(text);
}

int TForm::ClientWidth() const
{
    RECT client;
    GetClientRect(window_, &client);
    return client.right - client.left;
}

int TForm::ClientHeight() const
{
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom - client.top;
}

void TForm::ApplyFont()
{
    // The face is named in UTF-16, so that any name reaches the system whatever the ANSI
    // code page can hold.
    LOGFONTW lf {};
    lf.lfHeight = font_.Height();
    lf.lfWeight = (font_.Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font_.Style() & fsItalic) ? 1 : 0;
    lf.lfCharSet = font_.Charset();
    const std::wstring face = Utf16Of(font_.Name());
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    if (font == nullptr)
        return;
    HFONT old = fontHandle_;
    fontHandle_ = font;
    ForEachControl(window_, [font](TControl* control) {
        SendMessageW(control->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    });
    if (old != nullptr)
        DeleteObject(old);
}

void TForm::Show()
{
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void TForm::Hide() { ShowWindow(window_, SW_HIDE); }

bool TForm::Visible() const { return IsWindowVisible(window_) != FALSE; }

void TForm::Close() { SendMessageW(window_, WM_CLOSE, 0, 0); }

void TForm::SetTabOrder(const std::vector<TControl*>& order)
{
    // The dialog manager's Tab follows the Z order of the controls: each goes right
    // below the one before it, the first on top.
    HWND above = HWND_TOP;
    for (TControl* control : order) {
        SetWindowPos(control->Handle(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = control->Handle();
    }
}
