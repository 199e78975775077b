/*
 * Puts a control's widget on the form's client widget at the given geometry; position, size and
 * enabled state are read from and written to that widget, with no copy kept.
 */
#include "Controls.h"

#include <QWidget>

TControl::TControl(TForm* parent, QWidget* widget, int left, int top, int width, int height) : widget_(widget)
{
    widget_->setParent(parent->Client());
    widget_->setGeometry(left, top, width, height);
}

bool TControl::Enabled() const { return widget_->isEnabled(); }

void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
