/*
 * Wraps a QProgressBar as TProgressBar, which starts at its minimum with no text and takes no
 * focus; range and position are read back from the widget, which holds all the state.
 */
#include "ComCtrls.h"

#include <QProgressBar>
#include <algorithm>

TProgressBar::TProgressBar(TForm* parent, int left, int top, int width, int height, int min, int max)
    : TControl(parent, new QProgressBar, left, top, width, height), bar_(static_cast<QProgressBar*>(Widget()))
{
    bar_->setRange(min, max);
    bar_->setValue(min);
    bar_->setTextVisible(false);
    bar_->setFocusPolicy(Qt::NoFocus);
}

int TProgressBar::Min() const { return bar_->minimum(); }
int TProgressBar::Max() const { return bar_->maximum(); }
int TProgressBar::Position() const { return bar_->value(); }

// Out-of-range values are clamped, so SetPosition(150) on a 0..100 bar stores 100.
void TProgressBar::SetPosition(int position) { bar_->setValue(std::clamp(position, Min(), Max())); }
