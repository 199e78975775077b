// What the application object and its forms do alike on every system, over either back
// end's TApplication and TForm (Forms.h): the events' guard, the error box, the idle call,
// the forms' creation and destruction events and the end of the forms.
#include "Forms.h"

#include "MessageBox.h"

TApplication* Application = nullptr;

void DispatchEvent(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        if (Application != nullptr)
            Application->ShowException(e);
    }
}

void TApplication::AddForm(TForm* form) { forms_.push_back(form); }

void TApplication::ShowException(const std::exception& e)
{
    MessageBoxA(MainForm() ? MainForm()->Handle() : nullptr, e.what(), title_.c_str(), MB_OK | MB_ICONERROR);
}

bool TApplication::DoIdle()
{
    if (inIdle_ || !OnIdle)
        return true;
    inIdle_ = true;
    bool done = true;
    DispatchEvent([&] { OnIdle(this, done); });
    inIdle_ = false;
    return done;
}

void TApplication::DestroyForms()
{
    while (!forms_.empty()) {
        TForm* form = forms_.back();
        form->DoDestroy();
        forms_.pop_back();
        delete form;
    }
}

void TForm::DoCreate()
{
    if (OnCreate)
        DispatchEvent([this] { OnCreate(this); });
}

void TForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}
