/*
 * Each TControl owns one child window of a system class on its form's window. A window property
 * pointing back at the object lets FromHandle map a window that a form hears about back to its
 * control. Geometry is read from the window on every call, never stored. Text crosses between
 * UTF-8 and the wide API. Notify, Draw and Shown do nothing here; subclasses override them.
 */
#include "Controls.h"

#include "SysUtils.h"
#include "windows/Win32.h"

using platform::win32::Utf16Of;
using platform::win32::Utf8Of;

namespace {

/// The window property that holds a control's TControl.
constexpr const wchar_t* kControlProperty = L"InkcastControl";

} // namespace

TControl::TControl(TForm* parent, const wchar_t* className, DWORD style, int left, int top, int width, int height,
                   const std::string& text, DWORD exStyle)
{
    const std::wstring wide = Utf16Of(text);
    // WS_CHILD and WS_VISIBLE are always added to the caller's style.
    window_ = CreateWindowExW(exStyle, className, wide.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width, height,
                              parent->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        // The error is read first, before building the message can disturb it.
        const DWORD error = GetLastError();
        throw Exception("The control \"" + text + "\" cannot be made (error " + std::to_string(error) + ")");
    }
    SetPropW(window_, kControlProperty, this);
    // The form's current font is copied without a redraw, since the window has just been made.
    SendMessageW(window_, WM_SETFONT, SendMessageW(parent->Handle(), WM_GETFONT, 0, 0), FALSE);
}

TControl::~TControl()
{
    // Removing the property first makes FromHandle give null during the window's destruction.
    RemovePropW(window_, kControlProperty);
    DestroyWindow(window_);
}

TControl* TControl::FromHandle(HWND window)
{
    return window != nullptr ? static_cast<TControl*>(GetPropW(window, kControlProperty)) : nullptr;
}

bool TControl::Enabled() const { return IsWindowEnabled(window_) != FALSE; }

void TControl::SetEnabled(bool enabled) { EnableWindow(window_, enabled ? TRUE : FALSE); }

namespace {

/// The window's rectangle in its parent's client coordinates.
RECT PlacedRect(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // Both corners of the rectangle are converted from screen to parent client coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

int TControl::Left() const { return PlacedRect(window_).left; }
int TControl::Top() const { return PlacedRect(window_).top; }

int TControl::Width() const
{
    const RECT rect = PlacedRect(window_);
    return rect.right - rect.left;
}

int TControl::Height() const
{
    const RECT rect = PlacedRect(window_);
    return rect.bottom - rect.top;
}

void TControl::Notify(UINT) {}

void TControl::Draw(const DRAWITEMSTRUCT&) {}

void TControl::Shown() {}

std::string TControl::WindowText() const
{
    // The extra element leaves room for the terminator GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    // Trims to the count actually copied, which can be shorter than the length first reported.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
    return Utf8Of(text);
}

void TControl::SetWindowText(const std::string& text)
{
    // As the class library does: the same text is not set again, so a control tells of
    // a change only when there is one.
    if (text == WindowText())
        return;
    const std::wstring wide = Utf16Of(text);
    SetWindowTextW(window_, wide.c_str());
}
