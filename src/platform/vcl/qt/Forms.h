#pragma once
/// The class library's application and forms over Qt Widgets: TApplication with its
/// idle contract on the Qt event loop, and TForm, a top-level window laid out in
/// client pixels.

#include "Classes.h"
#include "FormLayout.h"
#include "Graphics.h"
#include "WinTypes.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QTranslator;
class QWidget;
class TControl;
class TForm;

/// Runs `body`; an exception that leaves it is shown by the application's standard
/// exception handler. Every event that the layer raises goes through here.
void DispatchEvent(const std::function<void()>& body);

/// TApplication: the one application object, `Application`.
class TApplication : public TObject {
public:
    /// Creates the application over a new QApplication for the given arguments.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    /// Initialize: installs the message box presenter, and the translations of Qt's own
    /// dialogs for the system's language, as the system's dialogs speak it.
    void Initialize();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    /// Icon: the application icon, on every window; `images` are its pictures, one per
    /// size, as files or Qt resources.
    void SetIcon(const std::vector<std::string>& images);

    /// Version: the program's version as text, as the version record holds it.
    std::string Version() const;
    void SetVersion(const std::string& version);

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

    /// Run: shows the main form and processes messages until it is closed. From then on
    /// until the application is destroyed, SIGTERM, SIGHUP and SIGINT (a logout, a
    /// shutdown, Ctrl-C) close the main form as its close box does, so that the forms
    /// are destroyed as at any other end.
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

    /// Destroys the forms, the last created first; the main form goes last.
    void DestroyForms();

private:
    void AddForm(TForm* form);
    class IdleDriver;
    class StopSignals;

    std::unique_ptr<QApplication> qapp_;
    std::unique_ptr<IdleDriver> idle_;
    std::unique_ptr<StopSignals> stopSignals_;
    QTranslator* translator_ = nullptr;
    std::string title_;
    std::string exeName_;
    std::vector<TForm*> forms_;
    bool inIdle_ = false;
};

/// The application object.
extern TApplication* Application;

/// TForm: a top-level window whose controls are placed in client pixels.
class TForm : public TObject {
public:
    TForm(TApplication* owner, const TFormLayout& layout);
    ~TForm() override;

    /// The widget that holds the client area; controls are its children.
    QWidget* Client() const;

    /// Handle: the window, as the owner of message boxes.
    HWND Handle() const;

    std::string Caption() const;
    int ClientWidth() const;
    int ClientHeight() const;

    /// Font: the form's font, which its controls use.
    TFont* Font() { return &font_; }

    /// Applies Font() to the window and its controls.
    void ApplyFont();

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
    class Window;
    Window* window_;
    TFont font_;
};
