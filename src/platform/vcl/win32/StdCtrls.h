#pragma once
/// The standard controls: button, edit, check box, label and static text, each the
/// system's own control.

#include "Controls.h"

#include <string>

/// TButton: a push button; never the form's default or cancel button.
class TButton : public TControl {
public:
    TButton(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    std::string Caption() const;
    /// Click: presses the button as the user does; nothing happens while it is disabled.
    void Click();
    TNotifyEvent OnClick;
    void Notify(UINT code) override;
};

/// TEdit: a one-line text edit. OnChange is raised on every change of its text, typed
/// or set by the program.
class TEdit : public TControl {
public:
    TEdit(TForm* parent, int left, int top, int width, int height);
    std::string Text() const;
    void SetText(const std::string& text);
    TNotifyEvent OnChange;
    void Notify(UINT code) override;
};

/// TCheckBox: a check box with a caption.
class TCheckBox : public TControl {
public:
    TCheckBox(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    std::string Caption() const;
    /// Checked: true only in the ticked state.
    bool Checked() const;
    void SetChecked(bool checked);
};

/// TLabel: a caption of fixed size that takes no focus.
class TLabel : public TControl {
public:
    TLabel(TForm* parent, int left, int top, int width, int height);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

protected:
    TLabel(TForm* parent, int left, int top, int width, int height, const std::string& caption);
};

/// TStaticText: a caption that sizes itself to its text and takes no focus.
class TStaticText : public TLabel {
public:
    TStaticText(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    void SetCaption(const std::string& caption);

private:
    /// Sizes the control to its text in the form's font, keeping its top-left corner.
    void FitText();
};
