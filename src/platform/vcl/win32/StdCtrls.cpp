/*
 * Wraps the system's BUTTON, EDIT and STATIC window classes as controls. Each constructor passes
 * TControl a class name, style bits, geometry and an optional caption. Text is read through
 * WindowText and written through SetWindowText. Notification codes arrive in Notify, which raises
 * the matching handler through DispatchEvent only when one is set. TStaticText resizes itself to
 * its caption once it is built and again after every SetCaption.
 */
#include "StdCtrls.h"

#include "windows/Win32.h"

TButton::TButton(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TControl(parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, left, top, width, height, caption)
{
}

std::string TButton::Caption() const { return WindowText(); }

void TButton::Click()
{
    // A disabled button sends nothing. An enabled one gets BM_CLICK, so the system raises
    // BN_CLICKED, which comes back through Notify to OnClick.
    if (Enabled())
        SendMessageW(Handle(), BM_CLICK, 0, 0);
}

void TButton::Notify(UINT code)
{
    // The handler runs through DispatchEvent, not inline, with the button itself as the sender.
    if (code == BN_CLICKED && OnClick)
        DispatchEvent([this] { OnClick(this); });
}

// ES_AUTOHSCROLL lets the text run past the control's width, and WS_EX_CLIENTEDGE gives it a
// sunken border.
TEdit::TEdit(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, left, top, width, height, {}, WS_EX_CLIENTEDGE)
{
}

std::string TEdit::Text() const { return WindowText(); }

void TEdit::SetText(const std::string& text) { SetWindowText(text); }

void TEdit::Notify(UINT code)
{
    if (code == EN_CHANGE && OnChange)
        DispatchEvent([this] { OnChange(this); });
}

TCheckBox::TCheckBox(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TControl(parent, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, left, top, width, height, caption)
{
}

std::string TCheckBox::Caption() const { return WindowText(); }

// Only BST_CHECKED counts as checked; any other state reads as false.
bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked)
{
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Delegates to the protected constructor with an empty caption.
TLabel::TLabel(TForm* parent, int left, int top, int width, int height) : TLabel(parent, left, top, width, height, {}) {}

TLabel::TLabel(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TControl(parent, L"STATIC", SS_LEFT, left, top, width, height, caption)
{
}

std::string TLabel::Caption() const { return WindowText(); }

void TLabel::SetCaption(const std::string& caption) { SetWindowText(caption); }

TStaticText::TStaticText(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TLabel(parent, left, top, width, height, caption)
{
    // Runs after the window exists, so the given width and height are replaced by the caption's
    // measured size.
    FitText();
}

void TStaticText::SetCaption(const std::string& caption)
{
    TLabel::SetCaption(caption);
    // The text changes first so that FitText measures the new caption.
    FitText();
}

void TStaticText::FitText()
{
    // Measures in UTF-16 because GetTextExtentPoint32W counts UTF-16 units, not UTF-8 bytes.
    const std::wstring text = platform::win32::Utf16Of(Caption());
    HDC dc = GetDC(Handle());
    // Selects the control's own font into the DC so the measurement matches what the control
    // draws.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    SIZE size {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The previous object goes back into the DC before it is released.
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    // SWP_NOMOVE keeps the position, so only the size changes; a 40-by-16 text extent gives a
    // 40-by-16 control.
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
