#pragma once
/// TControl: the base of the visible controls, a child window of the system's own classes
/// placed on a form in client pixels.

#include "Forms.h"

#include <string>

class TControl : public TObject {
public:
    ~TControl() override;

    /// Handle: the control's window; it belongs to the form's window.
    HWND Handle() const { return window_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    /// Raised by the form for a WM_COMMAND or WM_NOTIFY that the control sent; `code` is
    /// the notification code.
    virtual void Notify(UINT code);
    /// Raised by the form for a WM_DRAWITEM of the control: an owner-drawn control draws
    /// the item here.
    virtual void Draw(const DRAWITEMSTRUCT& item);
    /// Raised by the form each time its window is about to be shown, for every control on it.
    virtual void Shown();

    /// The control whose window is `window`, or null.
    static TControl* FromHandle(HWND window);

protected:
    /// Makes a child window of the system class `className` with `style` on `parent` at
    /// (left, top) with the given size and text, in the form's font.
    TControl(TForm* parent, const wchar_t* className, DWORD style, int left, int top, int width, int height,
             const std::string& text = {}, DWORD exStyle = 0);

    /// The window's text, as UTF-8.
    std::string WindowText() const;
    void SetWindowText(const std::string& text);

private:
    HWND window_;
};
