/*
 * Each control creates its Qt widget, hands it to TControl, then keeps a typed pointer by casting
 * Widget() back; the cast holds because the base is built first, from exactly that widget. Qt
 * signals are forwarded through DispatchEvent, so an exception from a handler goes to the standard
 * exception handler. TStaticText differs from TLabel only in resizing its label to the text on
 * every caption change.
 */
#include "StdCtrls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TButton::TButton(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TControl(parent, new QPushButton(QString::fromStdString(caption)), left, top, width, height)
    , button_(static_cast<QPushButton*>(Widget()))
{
    // With both flags off, pressing Enter in the form never presses this button, even while it has
    // focus.
    button_->setAutoDefault(false);
    button_->setDefault(false);
    // The handler is tested at click time, not at connect time, so OnClick may be set after
    // construction. Click() emits the same signal and reaches this path too.
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        if (OnClick)
            DispatchEvent([this] { OnClick(this); });
    });
}

std::string TButton::Caption() const { return button_->text().toStdString(); }

void TButton::Click() { button_->click(); }

TEdit::TEdit(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, new QLineEdit, left, top, width, height), edit_(static_cast<QLineEdit*>(Widget()))
{
    // Using edit_ as the context ties the connection to the widget's lifetime.
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
        if (OnChange)
            DispatchEvent([this] { OnChange(this); });
    });
}

std::string TEdit::Text() const { return edit_->text().toStdString(); }

void TEdit::SetText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

TCheckBox::TCheckBox(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TControl(parent, new QCheckBox(QString::fromStdString(caption)), left, top, width, height)
    , box_(static_cast<QCheckBox*>(Widget()))
{
}

std::string TCheckBox::Caption() const { return box_->text().toStdString(); }

// A partially checked state reads as false.
bool TCheckBox::Checked() const { return box_->checkState() == Qt::Checked; }

void TCheckBox::SetChecked(bool checked) { box_->setCheckState(checked ? Qt::Checked : Qt::Unchecked); }

TLabel::TLabel(TForm* parent, int left, int top, int width, int height)
    : TControl(parent, new QLabel, left, top, width, height), label_(static_cast<QLabel*>(Widget()))
{
    label_->setFocusPolicy(Qt::NoFocus);
}

std::string TLabel::Caption() const { return label_->text().toStdString(); }

void TLabel::SetCaption(const std::string& caption) { label_->setText(QString::fromStdString(caption)); }

TStaticText::TStaticText(TForm* parent, int left, int top, int width, int height, const std::string& caption)
    : TLabel(parent, left, top, width, height)
{
    // Inside TStaticText this resolves to its own SetCaption, so the first caption already
    // replaces the laid-out size.
    SetCaption(caption);
}

void TStaticText::SetCaption(const std::string& caption)
{
    TLabel::SetCaption(caption);
    // The size hint overrides the width and height given at construction.
    label_->resize(label_->sizeHint());
}
