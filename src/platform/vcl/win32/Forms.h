#pragma once
/// The class library's application and forms over the system's own windows: TApplication
/// with its message loop and idle contract, and TForm, a top-level window laid out in
/// client pixels.

#include "Classes.h"
#include "FormLayout.h"
#include "Graphics.h"
#include "WinTypes.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TControl;
class TForm;

/// Runs `body`; an exception that leaves it is shown by the application's standard
/// exception handler. Every event that the layer raises goes through here.
void DispatchEvent(const std::function<void()>& body);

/// TApplication: the one application object, `Application`.
class TApplication : public TObject {
public:
    /// Creates the application; the arguments are not read.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    /// Initialize: registers the common controls (progress bar) with the system.
    void Initialize();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    /// Icon: the application icon, on every window; `images` name the icon resources of the
    /// executable, the first the icon itself.
    void SetIcon(const std::vector<std::string>& images);
    /// The icon at the size the system asks of a window's small or large icon; null before
    /// SetIcon.
    HICON Icon(bool small) const { return small ? smallIcon_ : largeIcon_; }

    /// Version: the program's version as text, as the version record holds it.
    std::string Version() const { return version_; }
    void SetVersion(const std::string& version) { version_ = version; }

    /// ExeName: the full path of the executable.
    const std::string& ExeName() const { return exeName_; }
    /// Makes `path` the executable's path as the program sees it: tests give each test
    /// a folder of its own, where its work files go.
    void SetExeName(std::string path) { exeName_ = std::move(path); }

    /// CreateForm: creates a form of class T owned by the application, stores it in
    /// `ref`, and raises its OnCreate. The first form created is the main form.
    template <class T>
    void CreateForm(T*& ref)
    {
        T* form = new T(this);
        ref = form;
        AddForm(form);
        form->DoCreate();
    }

    /// MainForm: the first form created, or null.
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

    /// Run: shows the main form and processes messages until it is closed, as the class
    /// library does: PeekMessage until the queue is empty, then one idle call, then
    /// WaitMessage when the idle handler is done.
    void Run();

    /// Terminate: ends Run once control returns to the message loop.
    void Terminate();

    /// ShowException: shows the exception's message in an error box captioned with the title.
    void ShowException(const std::exception& e);

    /// OnIdle: called whenever the message queue is empty. Done false keeps the calls
    /// coming without waiting; Done true waits for the next message first. No call is
    /// made while a modal dialog or message box is open, and the handler is never
    /// re-entered.
    TIdleEvent OnIdle;

    /// Runs one idle call now, as the message loop does when its queue is empty.
    /// Returns the handler's Done, or true when no call could be made.
    bool DoIdle();

    /// Handles every message waiting in this thread's queue, then returns; false once the
    /// application has been told to end. Tests drive the window through it.
    bool ProcessMessages();

    /// Destroys the forms, the last created first; the main form goes last.
    void DestroyForms();

private:
    void AddForm(TForm* form);
    /// Takes one message from the queue and dispatches it; false when there was none.
    bool ProcessMessage();

    std::string title_;
    std::string version_;
    std::string exeName_;
    std::vector<TForm*> forms_;
    HICON smallIcon_ = nullptr;
    HICON largeIcon_ = nullptr;
    bool inIdle_ = false;
    bool terminated_ = false;
};

/// The application object.
extern TApplication* Application;

/// TForm: a top-level window whose controls are placed in client pixels.
class TForm : public TObject {
public:
    TForm(TApplication* owner, const TFormLayout& layout);
    ~TForm() override;

    /// Handle: the window, the owner of message boxes and the parent of the controls.
    HWND Handle() const { return window_; }

    std::string Caption() const;
    int ClientWidth() const;
    int ClientHeight() const;

    /// Font: the form's font, which its controls use.
    TFont* Font() { return &font_; }

    /// Applies Font() to the window and its controls.
    void ApplyFont();

    /// Show: shows the window without waiting and brings it to the front.
    void Show();
    void Hide();
    bool Visible() const;
    /// Close: closes the window; closing the main form ends the application, any other
    /// form is hidden.
    void Close();

    /// Sets the keyboard focus order of the given controls.
    static void SetTabOrder(const std::vector<TControl*>& order);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;

    /// Raises OnCreate; an exception is shown and dropped.
    void DoCreate();
    /// Raises OnDestroy.
    void DoDestroy();

private:
    /// The window procedure of every form: finds the form and passes the message on.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// The window procedure's work for this form; controls' notifications reach their
    /// TControl through it.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    TFont font_;
    /// The GDI font made from font_ for the window and its controls (WM_GETFONT).
    HFONT fontHandle_ = nullptr;
    /// The control that had the focus when the window was last deactivated; it has it
    /// again when the window is activated, else the first control in the Tab order.
    HWND focus_ = nullptr;
};
