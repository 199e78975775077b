#include "Forms.h"

#include "Controls.h"
#include "FontSubstitution.h"
#include "Kernel.h"
#include "MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QTranslator>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

const QEvent::Type kIdleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

bool ModalOpen() { return QApplication::activeModalWidget() != nullptr; }

/// Room in a window manager's title bar beside the caption: the window's icon, up to
/// three buttons and the margins between them.
constexpr int kTitleBarRoom = 180;

/// The narrowest a message box may be so that a window manager shows `caption` whole in
/// its title bar: the caption as a title font sets it (bold, a quarter larger than the
/// text) and the title bar's room beside it.
int BoxWidthForCaption(const QString& caption)
{
    QFont title = QApplication::font();
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    else
        title.setPixelSize(title.pixelSize() * 5 / 4);
    return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
}

int PresentMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    const auto icon = (type & MB_ICONMASK) == MB_ICONERROR ? QMessageBox::Critical : QMessageBox::NoIcon;
    const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, static_cast<QWidget*>(owner));
    if (yesNo) {
        box.button(QMessageBox::Yes)->setText("はい");
        box.button(QMessageBox::No)->setText("いいえ");
    }
    // The box sizes itself to its text; a spacer across its layout keeps it wide enough
    // for the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(BoxWidthForCaption(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    if (!yesNo)
        return IDOK;
    // Esc, the close box and a loop that ends under the box answer no.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
}

} // namespace

/// Calls the application's idle handler whenever the Qt event loop is about to wait
/// for events: the handler runs from a posted event, so it may open modal boxes.
class TApplication::IdleDriver : public QObject {
public:
    explicit IdleDriver(TApplication* app) : app_(app)
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleDriver::AboutToBlock);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != kIdleEvent)
            activity_ = true;
        return false;
    }

    bool event(QEvent* e) override
    {
        if (e->type() != kIdleEvent)
            return QObject::event(e);
        pending_ = false;
        if (!app_->inIdle_ && !ModalOpen())
            wantMore_ = !app_->DoIdle();
        return true;
    }

private:
    /// The queue is empty. Ask for an idle call when something happened since the last
    /// one, or when the last one answered Done false and no modal box holds the loop.
    void AboutToBlock()
    {
        if (pending_ || !(activity_ || (wantMore_ && !ModalOpen())))
            return;
        activity_ = false;
        pending_ = true;
        QCoreApplication::postEvent(this, new QEvent(kIdleEvent), Qt::LowEventPriority);
    }

    TApplication* app_;
    bool activity_ = true;
    bool wantMore_ = false;
    bool pending_ = false;
};

namespace {

/// The pipe that the stop signals' handler writes to: read end, write end.
int stopPipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnStopSignal(int)
{
    // Only what a signal handler may do: one write, errno kept for the code it broke into.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

/// Turns the stop signals into a close of the main form: their handler writes a byte to
/// a pipe, and the event loop, which watches the pipe, closes the form. While it lives
/// the signals no longer end the process by themselves; it puts their former handling
/// back when it goes.
class TApplication::StopSignals : public QObject {
public:
    explicit StopSignals(TApplication* app)
    {
        if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [app] {
            char bytes[16];
            while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            if (app->MainForm() != nullptr)
                app->MainForm()->Close();
        });
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &action, &previous_[i]);
        installed_ = true;
    }

    ~StopSignals() override
    {
        if (installed_) {
            for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
                ::sigaction(kStopSignals[i], &previous_[i], nullptr);
        }
        for (int& fd : stopPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

private:
    struct sigaction previous_[std::size(kStopSignals)] {};
    bool installed_ = false;
};

TApplication::TApplication(int& argc, char** argv)
    : qapp_(std::make_unique<QApplication>(argc, argv)), exeName_(ExecutablePath())
{
    Application = this;
    QApplication::setQuitOnLastWindowClosed(false);
    idle_ = std::make_unique<IdleDriver>(this);
}

TApplication::~TApplication()
{
    DestroyForms();
    stopSignals_.reset();
    idle_.reset();
    SetMessageBoxPresenter(nullptr);
    qapp_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    SetMessageBoxPresenter(PresentMessageBox);
    if (translator_ == nullptr) {
        translator_ = new QTranslator(qapp_.get());
        if (translator_->load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator_);
    }
}

void TApplication::SetIcon(const std::vector<std::string>& images)
{
    QIcon icon;
    for (const std::string& image : images)
        icon.addFile(QString::fromStdString(image));
    QApplication::setWindowIcon(icon);
}

std::string TApplication::Version() const { return QCoreApplication::applicationVersion().toStdString(); }

void TApplication::SetVersion(const std::string& version)
{
    QCoreApplication::setApplicationVersion(QString::fromStdString(version));
}

void TApplication::Run()
{
    if (!stopSignals_)
        stopSignals_ = std::make_unique<StopSignals>(this);
    if (MainForm() != nullptr)
        MainForm()->Show();
    QApplication::exec();
}

void TApplication::Terminate() { QCoreApplication::exit(0); }

/// The top-level window of a form.
class TForm::Window : public QWidget {
public:
    explicit Window(TForm* form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->accept();
        if (Application != nullptr && Application->MainForm() == form_)
            Application->Terminate();
    }

    void paintEvent(QPaintEvent*) override
    {
        if (form_->OnPaint)
            DispatchEvent([this] { form_->OnPaint(form_); });
    }

private:
    TForm* form_;
};

TForm::TForm(TApplication*, const TFormLayout& layout) : window_(new Window(this))
{
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    flags |= layout.border == bsDialog ? Qt::Dialog : Qt::Window;
    if (layout.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    window_->setWindowFlags(flags);
    window_->setWindowTitle(QString::fromStdString(layout.caption));
    window_->setFixedSize(layout.clientWidth, layout.clientHeight);
    window_->move(layout.left, layout.top);
    font_.SetName("ＭＳ Ｐゴシック");
    font_.SetHeight(-12);
    font_.SetCharset(SHIFTJIS_CHARSET);
    font_.SetColor(clWindowText);
    ApplyFont();
}

TForm::~TForm() { delete window_; }

QWidget* TForm::Client() const { return window_; }

HWND TForm::Handle() const { return static_cast<QWidget*>(window_); }

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }

int TForm::ClientWidth() const { return window_->width(); }

int TForm::ClientHeight() const { return window_->height(); }

void TForm::ApplyFont()
{
    QFont f(QString::fromStdString(SubstituteFaceName(font_.Name())));
    if (font_.Height() < 0)
        f.setPixelSize(-font_.Height());
    else if (font_.Height() > 0)
        f.setPixelSize(font_.Height());
    f.setBold(font_.Style() & fsBold);
    f.setItalic(font_.Style() & fsItalic);
    window_->setFont(f);
}

void TForm::Show()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TForm::Hide() { window_->hide(); }

bool TForm::Visible() const { return window_->isVisible(); }

void TForm::Close() { window_->close(); }

void TForm::SetTabOrder(const std::vector<TControl*>& order)
{
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
}
