#include "platform/qt/Form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace kw {

namespace {
constexpr int ModalResultCancel = 2;  // what a form closed by its close command returns

// The system menu is what carries the close button, on the caption and as
// the window manager's close command.
Qt::WindowFlags CloseButton(TBorderIcons icons)
{
    return icons.testFlag(TBorderIcon::biSystemMenu) ? Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                                     : Qt::WindowFlags();
}
} // namespace

Qt::WindowFlags FrameFlags(TBorderStyle style, TBorderIcons icons)
{
    // CustomizeWindowHint: exactly the caption buttons named, none that Qt
    // would add for the window type.
    const Qt::WindowFlags caption = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (style) {
    case TBorderStyle::bsNone:
        // Window managers give a splash neither decoration nor any command
        // (no minimise, no close); a plain frameless window would still get both.
        return Qt::SplashScreen | Qt::FramelessWindowHint;
    case TBorderStyle::bsToolWindow:
        // The thin, fixed frame on Windows; the fixed size does the same elsewhere.
        return Qt::Tool | caption | Qt::MSWindowsFixedSizeDialogHint | CloseButton(icons);
    case TBorderStyle::bsSizeable:
        break;
    }
    Qt::WindowFlags flags = Qt::Window | caption | CloseButton(icons);
    if (icons.testFlag(TBorderIcon::biMinimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons.testFlag(TBorderIcon::biMaximize))
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

TForm::TForm(const TFrame& frame) : QWidget(nullptr, FrameFlags(frame.BorderStyle, frame.BorderIcons)), frame_(frame)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

int TForm::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    connect(this, &TForm::Closed, &loop, &QEventLoop::quit);
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    setWindowModality(Qt::NonModal);
    return ModalResultCancel;
}

void TForm::Show()
{
    show();
}

void TForm::Close()
{
    const QScopedValueRollback closing(closingItself_, true);
    close();
}

void TForm::SetClientSize(int width, int height)
{
    if (frame_.BorderStyle == TBorderStyle::bsSizeable)
        resize(width, height);
    else
        setFixedSize(width, height);
}

void TForm::RunCreateHandler()
{
    if (onCreate_)
        GuardedDispatch(onCreate_);
}

// A form with a frame has a close command: the window manager's (a
// keystroke, a taskbar's menu) does what the form's own Close does, also
// where the caption shows no close button. A form without one (the splash)
// closes only by its own code; some window managers offer Close on it all
// the same, and that close is refused.
bool TForm::AcceptsCloseFromOutside() const
{
    return frame_.BorderStyle != TBorderStyle::bsNone;
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (!closingItself_ && !AcceptsCloseFromOutside()) {
        event->ignore();
        return;
    }
    // Closing hides: the form lives until the program ends. It ends a modal
    // showing.
    event->accept();
    emit Closed();
}

bool TForm::CentresAtThisShowing() const
{
    switch (frame_.Position) {
    case TPosition::poDesigned:
        return false;
    case TPosition::poScreenCenter:
        return true;
    case TPosition::poScreenCenterWhenFirstShown:
        return !shownBefore_;
    }
    return false;
}

void TForm::showEvent(QShowEvent* event)
{
    // A spontaneous showing is the window system's (a restore from the
    // taskbar): the window stays where the user left it.
    if (!event->spontaneous()) {
        if (CentresAtThisShowing()) {
            CentreOnScreen();
            // On X11 the frame is known only once the window manager has put
            // it around the window: centre again then, frame included.
            centringUntilFramed_ = true;
            if (QWindow* window = windowHandle())
                window->installEventFilter(this);
        }
        shownBefore_ = true;
    }
    QWidget::showEvent(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (centringUntilFramed_ && event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        centringUntilFramed_ = false;
        CentreOnScreen();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame as the window system reports it now, none where it reports
    // none. QWidget::frameGeometry may still hold what it cached while the
    // window manager was putting the frame on, so not that.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    QRect centred = geometry().marginsAdded(frame);
    centred.moveCenter(screen->availableGeometry().center());
    const QRect client = centred.marginsRemoved(frame);
    if (client.topLeft() != geometry().topLeft())
        setGeometry(client);
}

} // namespace kw
