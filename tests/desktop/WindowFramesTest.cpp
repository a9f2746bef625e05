// The windows as a window manager frames them, on a display that openbox or
// xfwm4 manages (own-display.sh names it in KW_WINDOW_MANAGER): the commands
// it allows on each window and the hints that ask for them, where each window appears (frame included), and what the window
// manager's own commands (moving, closing, minimising) leave behind. What
// the manager did is read back from the X server, as a user's desktop sees it.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/qt/Application.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/EditorOptionsDialog.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/WindowTest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <functional>

using namespace kw;
using kw::test::DialogAnswers;

namespace {

// Runs one of the X tools and returns what it printed.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        qFatal("%s did not finish", qPrintable(program));
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString WindowId(const QWidget* window)
{
    return QString::number(window->winId());
}

// The values of a window's X property, as xprop lists them; none when the
// window has no such property.
QStringList XProperty(const QWidget* window, const char* name)
{
    const QString printed = Run(QStringLiteral("xprop"), {"-id", WindowId(window), "-notype", QLatin1String(name)});
    const qsizetype equals = printed.indexOf(QLatin1String(" = "));
    if (equals < 0)
        return {};
    return printed.mid(equals + 3).trimmed().split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// The caption buttons that a window's Motif hints ask the manager for;
// NoMotifFunctions when the hints leave every function to the manager.
enum MotifFunction { MwmMinimize = 0x8, MwmMaximize = 0x10, MwmClose = 0x20 };
constexpr int MwmButtons = MwmMinimize | MwmMaximize | MwmClose;
constexpr int MwmHintsFunctions = 0x1;
constexpr int NoMotifFunctions = -1;

int MotifButtons(const QWidget* window)
{
    const QStringList hints = XProperty(window, "_MOTIF_WM_HINTS");
    if (hints.size() < 2 || !(hints[0].toInt(nullptr, 16) & MwmHintsFunctions))
        return NoMotifFunctions;
    return hints[1].toInt(nullptr, 16) & MwmButtons;
}

// Where the X server has the window, and the frame the window manager put
// around it.
struct Placement {
    QRect client;
    QRect frame;
    int captionHeight = 0;

    bool operator==(const Placement&) const = default;
};

Placement PlacementOnScreen(const QWidget* window)
{
    const QString info = Run(QStringLiteral("xwininfo"), {"-id", WindowId(window)});
    const auto number = [&info](const char* label) {
        const QRegularExpression line(QLatin1String(label) + QLatin1String(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    Placement placement;
    placement.client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    placement.frame = placement.client;
    const QStringList extents = XProperty(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (extents.size() == 4) {
        placement.frame.adjust(-extents[0].toInt(), -extents[2].toInt(), extents[1].toInt(), extents[3].toInt());
        placement.captionHeight = extents[2].toInt();
    }
    return placement;
}

// What the window manager made of a shown window.
struct Managed {
    bool exposed = false;
    QStringList type;
    QStringList allowed;
    int motifButtons = NoMotifFunctions;
    Placement placement;
    QRect frame;
};

// Waits until the window is on screen and has stopped moving (it may be
// placed once more when its frame is known), then reads it back.
Managed Observe(QWidget* window)
{
    const bool exposed =
        QTest::qWaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000);
    Placement placement = PlacementOnScreen(window);
    for (int unchanged = 0; unchanged < 3;) {
        QTest::qWait(50);
        const Placement now = PlacementOnScreen(window);
        unchanged = now == placement ? unchanged + 1 : 0;
        placement = now;
    }
    Managed seen;
    seen.exposed = exposed;
    seen.type = XProperty(window, "_NET_WM_WINDOW_TYPE");
    seen.allowed = XProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    seen.allowed.sort();
    seen.motifButtons = MotifButtons(window);
    seen.placement = placement;
    seen.frame = placement.frame;
    return seen;
}

QRect Screen()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool CentredOnScreen(const QRect& frame)
{
    const QPoint off = frame.center() - Screen().center();
    return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
}

QByteArray Describe(const Managed& seen)
{
    const QRect screen = Screen();
    return QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
        .arg(seen.frame.x()).arg(seen.frame.y()).arg(seen.frame.width()).arg(seen.frame.height())
        .arg(screen.width()).arg(screen.height())
        .toUtf8();
}

// Drags the window by its caption, as a user moves a window.
void DragCaption(QWidget* window, QPoint by)
{
    const Placement placement = PlacementOnScreen(window);
    const QPoint from(placement.frame.center().x(), placement.frame.y() + placement.captionHeight / 2);
    const QPoint halfway = from + by / 2;
    const QPoint to = from + by;
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    Run(QStringLiteral("xdotool"), QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1", "sleep", "0.1", "mousemove"} +
                                       at(halfway) + QStringList{"sleep", "0.1", "mousemove"} + at(to) +
                                       QStringList{"sleep", "0.1", "mouseup", "1"});
}

// The window manager's close command, from its keystroke or from a taskbar.
// The keystroke goes to the active window: only once the window is active.
void PressAltF4(QWidget* window)
{
    if (QTest::qWaitForWindowActive(window))
        Run(QStringLiteral("xdotool"), {"key", "alt+F4"});
}

void CloseFromTaskbar(QWidget* window)
{
    Run(QStringLiteral("wmctrl"), {"-i", "-c", WindowId(window)});
}

// Counts the close events a window gets while it lives.
class CloseEvents : public QObject {
public:
    explicit CloseEvents(QWidget* window) : window_(window) { window_->installEventFilter(this); }
    ~CloseEvents() override { window_->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Close)
            ++count;
        return false;
    }

private:
    QWidget* window_;
};

// What the window manager's close left of the splash.
struct SplashAfterClose {
    int closeEvents = 0;
    bool visible = false;
    int tickCount = 0;
};

// A taskbar's Close on the splash while it is up, and what it left: the
// window manager, where it offers Close there, hands the close to the
// program within a moment.
SplashAfterClose CloseSplashFromTaskbar(QWidget* splash)
{
    const CloseEvents closes(splash);
    CloseFromTaskbar(splash);
    // Where no close comes (openbox offers none), the wait runs out.
    const bool arrived = QTest::qWaitFor([&closes, splash] { return closes.count > 0 || !splash->isVisible(); }, 500);
    Q_UNUSED(arrived);
    return {closes.count, splash->isVisible(), SplashTickCount};
}

// About's "Close" button, clicked with the pointer.
void ClickAboutClose(QWidget*)
{
    const QPoint button = Form4->BitBtn1->mapToGlobal(Form4->BitBtn1->rect().center());
    Run(QStringLiteral("xdotool"), {"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
}

using WindowAction = std::function<void(QWidget*)>;

// Chooses a main menu entry; `whileShown` gets the modal window it shows and
// closes it. Returns whether the menu command came back once the window closed.
bool ShowThroughMenu(QAction* entry, const WindowAction& whileShown)
{
    DialogAnswers answers;
    bool closed = false;
    answers.Handle([&whileShown, &closed](QWidget* window) {
        whileShown(window);
        closed = QTest::qWaitFor([window] { return !window->isVisible(); }, 5000);
    });
    entry->trigger();
    return answers.WaitUntilAnswered() && closed && answers.Unexpected().isEmpty();
}

QAction* MenuEntry(const QString& window)
{
    if (window == QLatin1String("Compiler Options"))
        return Form1->EnviromentOptions1;
    if (window == QLatin1String("Editor Options"))
        return Form1->EditorOptions1;
    return Form1->About2;
}

// What each window manager allows on each window, read from
// _NET_WM_ALLOWED_ACTIONS.
//  - openbox keeps minimise and close on every window it frames, whatever
//    the Motif hints ask (it lets them take away moving and resizing only).
//  - xfwm4 draws the close button only where the hints ask for it (none on
//    About's caption) and gives a tool window no minimise or maximise (it
//    would not, whatever the hints ask). It still offers closing (its close
//    keystroke, its window menu), full screen and sticking on every window,
//    the splash included.
const QStringList OpenboxToolWindow = {
    "_NET_WM_ACTION_CHANGE_DESKTOP", "_NET_WM_ACTION_SHADE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_ABOVE", "_NET_WM_ACTION_BELOW", "_OB_WM_ACTION_UNDECORATE"};
const QStringList Xfwm4ToolWindow = {
    "_NET_WM_ACTION_CHANGE_DESKTOP", "_NET_WM_ACTION_SHADE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_STICK", "_NET_WM_ACTION_ABOVE", "_NET_WM_ACTION_BELOW"};
const QStringList Sizeable = {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"};

struct ExpectedFrame {
    const char* window;
    const char* type;
    int motifButtons;
    bool framed;
    QStringList openbox;
    QStringList xfwm4;
};

const ExpectedFrame ExpectedFrames[] = {
    // A sizeable window with every caption button.
    {"main window", "_NET_WM_WINDOW_TYPE_NORMAL", MwmButtons, true,
     OpenboxToolWindow + Sizeable + QStringList{"_NET_WM_ACTION_FULLSCREEN"},
     Xfwm4ToolWindow + Sizeable + QStringList{"_NET_WM_ACTION_MINIMIZE"}},
    // No frame and no caption.
    {"splash", "_NET_WM_WINDOW_TYPE_SPLASH", NoMotifFunctions, false,
     {"_NET_WM_ACTION_CHANGE_DESKTOP", "_NET_WM_ACTION_MOVE"},
     {"_NET_WM_ACTION_CHANGE_DESKTOP", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_STICK"}},
    // Tool windows of a fixed size: never resized, minimised or maximised.
    {"Compiler Options", "_NET_WM_WINDOW_TYPE_UTILITY", MwmClose, true, OpenboxToolWindow, Xfwm4ToolWindow},
    {"Editor Options", "_NET_WM_WINDOW_TYPE_UTILITY", MwmClose, true, OpenboxToolWindow, Xfwm4ToolWindow},
    // No caption button at all; "Close" is the way out.
    {"About", "_NET_WM_WINDOW_TYPE_UTILITY", 0, true, OpenboxToolWindow, Xfwm4ToolWindow},
};

QString WindowManager()
{
    return qEnvironmentVariable("KW_WINDOW_MANAGER");
}

} // namespace

Q_DECLARE_METATYPE(WindowAction)

class WindowFramesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void centredAgainAfterTheUserMovedIt_data();
    void centredAgainAfterTheUserMovedIt();
    void aboutClosedByTheWindowManager_data();
    void aboutClosedByTheWindowManager();
    void minimisedDialogComesBackAsItWas();
    void splashStaysUpWhenTheWindowManagerClosesIt();

private:
    MemoryRegistry registry_;
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    QWidget* splashShown_ = nullptr;
    Managed splash_;
    SplashAfterClose splashAfterClose_;
};

void WindowFramesTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QStringList({"openbox", "xfwm4"}).contains(WindowManager()),
             "no window manager whose frames this test knows");
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    // The splash is up only while the program starts: look at it then.
    DialogAnswers answers;
    answers.Handle([this](QWidget* splash) {
        splashShown_ = splash;
        splash_ = Observe(splash);
        splashAfterClose_ = CloseSplashFromTaskbar(splash);
    });
    test::StartAsTheProgramDoes();
    QVERIFY(answers.AllAnswered());
    QCOMPARE(splashShown_, static_cast<QWidget*>(Form5));
    QVERIFY(!Form5->isVisible());
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void WindowFramesTest::frames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<int>("motifButtons");
    QTest::addColumn<bool>("framed");

    const bool xfwm4 = WindowManager() == QLatin1String("xfwm4");
    for (const ExpectedFrame& expected : ExpectedFrames)
        QTest::newRow(expected.window) << expected.window << expected.type
                                       << (xfwm4 ? expected.xfwm4 : expected.openbox) << expected.motifButtons
                                       << expected.framed;
}

void WindowFramesTest::frames()
{
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(QStringList, allowed);
    QFETCH(int, motifButtons);
    QFETCH(bool, framed);

    Managed seen;
    if (window == QLatin1String("main window"))
        seen = Observe(Form1);
    else if (window == QLatin1String("splash"))
        seen = splash_;
    else
        QVERIFY(ShowThroughMenu(MenuEntry(window), [&seen](QWidget* shown) {
            seen = Observe(shown);
            shown->close();
        }));

    QVERIFY(seen.exposed);
    QVERIFY(!seen.type.isEmpty());
    QCOMPARE(seen.type.first(), type);
    allowed.sort();
    QCOMPARE(seen.allowed, allowed);
    QCOMPARE(seen.motifButtons, motifButtons);
    QCOMPARE(seen.placement.frame != seen.placement.client, framed);
    QVERIFY2(CentredOnScreen(seen.frame), Describe(seen).constData());
}

void WindowFramesTest::centredAgainAfterTheUserMovedIt_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<WindowAction>("close");
    QTest::newRow("Compiler Options") << "Compiler Options" << WindowAction(PressAltF4);
    QTest::newRow("Editor Options") << "Editor Options" << WindowAction(PressAltF4);
    QTest::newRow("About") << "About" << WindowAction(ClickAboutClose);
}

void WindowFramesTest::centredAgainAfterTheUserMovedIt()
{
    QFETCH(QString, window);
    QFETCH(WindowAction, close);
    const QPoint by(-150, -100);

    Managed first, moved, again;
    QVERIFY(ShowThroughMenu(MenuEntry(window), [&](QWidget* shown) {
        first = Observe(shown);
        DragCaption(shown, by);
        moved = Observe(shown);
        close(shown);
    }));
    QVERIFY(ShowThroughMenu(MenuEntry(window), [&](QWidget* shown) {
        again = Observe(shown);
        close(shown);
    }));

    QVERIFY2(CentredOnScreen(first.frame), Describe(first).constData());
    QCOMPARE(moved.frame.topLeft(), first.frame.topLeft() + by);
    QVERIFY2(CentredOnScreen(again.frame), Describe(again).constData());
    QCOMPARE(again.frame, first.frame);
}

void WindowFramesTest::aboutClosedByTheWindowManager_data()
{
    QTest::addColumn<WindowAction>("closeCommand");
    QTest::newRow("Alt+F4") << WindowAction(PressAltF4);
    QTest::newRow("a taskbar's Close") << WindowAction(CloseFromTaskbar);
}

void WindowFramesTest::aboutClosedByTheWindowManager()
{
    QFETCH(WindowAction, closeCommand);

    // The window manager's close command does what "Close" does: the modal
    // showing ends, the window hides, and the next "About" shows it again,
    // with the keyboard on its button.
    bool activeFirst = false, activeAgain = false;
    QVERIFY(ShowThroughMenu(Form1->About2, [&](QWidget* shown) {
        Observe(shown);
        activeFirst = QTest::qWaitForWindowActive(shown);
        closeCommand(shown);
    }));
    QVERIFY(!Form4->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Form4->windowModality(), Qt::NonModal);

    Managed again;
    QVERIFY(ShowThroughMenu(Form1->About2, [&](QWidget* shown) {
        again = Observe(shown);
        activeAgain = QTest::qWaitForWindowActive(shown) && shown->focusWidget() == Form4->BitBtn1;
        Run(QStringLiteral("xdotool"), {"key", "Return"});
    }));
    QVERIFY(activeFirst);
    QVERIFY(activeAgain);
    QVERIFY(!Form4->isVisible());
    QVERIFY2(CentredOnScreen(again.frame), Describe(again).constData());
}

void WindowFramesTest::minimisedDialogComesBackAsItWas()
{
    // openbox offers minimise on a dialog; minimising it takes the main
    // window down with it. Brought back, the dialog is where the user left
    // it, still the one window that takes input, and closes as usual.
    Managed moved, restored;
    bool minimisable = false;
    bool hiddenWhileMinimised = false;
    bool stillModal = false;
    QVERIFY(ShowThroughMenu(Form1->EditorOptions1, [&](QWidget* shown) {
        minimisable = Observe(shown).allowed.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"));
        if (!minimisable) {
            PressAltF4(shown);
            return;
        }
        DragCaption(shown, QPoint(120, 80));
        moved = Observe(shown);
        Run(QStringLiteral("xdotool"), {"windowminimize", WindowId(shown)});
        hiddenWhileMinimised = QTest::qWaitFor([shown] { return !shown->windowHandle()->isExposed(); }, 5000);
        Run(QStringLiteral("wmctrl"), {"-i", "-a", WindowId(shown)});
        restored = Observe(shown);
        stillModal = QApplication::activeModalWidget() == shown;
        PressAltF4(shown);
    }));
    if (!minimisable)
        QSKIP("This window manager offers no minimise on a dialog.");
    QVERIFY(hiddenWhileMinimised);
    QCOMPARE(restored.frame, moved.frame);
    QVERIFY(stillModal);
    QVERIFY(!Form3->isVisible());
    QTRY_VERIFY(Form1->windowHandle()->isExposed());
    QVERIFY(!XProperty(Form1, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
}

void WindowFramesTest::splashStaysUpWhenTheWindowManagerClosesIt()
{
    // xfwm4 offers Close on the splash (see the frames above) and passes it
    // on; openbox offers none. Either way the splash stayed up until its
    // second tick closed it.
    if (WindowManager() == QLatin1String("xfwm4"))
        QVERIFY(splashAfterClose_.closeEvents > 0);
    QVERIFY(splashAfterClose_.visible);
    QVERIFY(splashAfterClose_.tickCount < 3);
    QCOMPARE(SplashTickCount, 3);
    QVERIFY(!Form5->isVisible());
}

KW_WINDOW_TEST_MAIN(WindowFramesTest)

#include "WindowFramesTest.moc"
