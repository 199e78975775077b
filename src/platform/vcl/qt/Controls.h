#pragma once
/// TControl: the base of the visible controls, a Qt widget placed on a form in
/// client pixels.

#include "Forms.h"

class QWidget;

class TControl : public TObject {
public:
    /// The control's widget; it belongs to the form's window.
    QWidget* Widget() const { return widget_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

protected:
    /// Places `widget` on `parent` at (left, top) with the given size.
    TControl(TForm* parent, QWidget* widget, int left, int top, int width, int height);

private:
    QWidget* widget_;
};
