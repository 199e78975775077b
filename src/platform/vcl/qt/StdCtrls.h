#pragma once
/// The standard controls: button, edit, check box, label and static text.

#include "Controls.h"

#include <string>

class QPushButton;
class QLineEdit;
class QCheckBox;
class QLabel;

/// TButton: a push button; never the form's default or cancel button.
class TButton : public TControl {
public:
    TButton(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    std::string Caption() const;
    /// Click: presses the button as the user does; nothing happens while it is disabled.
    void Click();
    TNotifyEvent OnClick;

private:
    QPushButton* button_;
};

/// TEdit: a one-line text edit. OnChange is raised on every change of its text, typed
/// or set by the program.
class TEdit : public TControl {
public:
    TEdit(TForm* parent, int left, int top, int width, int height);
    std::string Text() const;
    void SetText(const std::string& text);
    TNotifyEvent OnChange;

private:
    QLineEdit* edit_;
};

/// TCheckBox: a check box with a caption.
class TCheckBox : public TControl {
public:
    TCheckBox(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    std::string Caption() const;
    /// Checked: true only in the ticked state.
    bool Checked() const;
    void SetChecked(bool checked);

private:
    QCheckBox* box_;
};

/// TLabel: a caption of fixed size that takes no focus.
class TLabel : public TControl {
public:
    TLabel(TForm* parent, int left, int top, int width, int height);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

protected:
    QLabel* label_;
};

/// TStaticText: a caption that sizes itself to its text and takes no focus.
class TStaticText : public TLabel {
public:
    TStaticText(TForm* parent, int left, int top, int width, int height, const std::string& caption);
    void SetCaption(const std::string& caption);
};
