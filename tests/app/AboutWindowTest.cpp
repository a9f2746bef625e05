// The About window as the main menu shows it: its frame and layout, the same
// content at every showing, the ways its Close button is pressed, the logo's
// transparent white, and the main window blocked meanwhile.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/qt/Application.h"
#include "platform/qt/Pictures.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/WindowTest.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace kw;
using kw::test::DialogAnswers;

namespace {

using Press = std::function<void()>;

// What a test saw of the About window while it was up.
struct Showing {
    // The window as grabbed while it was up, before any click or press, so closeButtonPresses can
    // compare one showing with another.
    QImage content;
    QWidget* modal = nullptr;
    QWidget* focus = nullptr;
    // How many clicked signals SpeedButton1 gave during ClickTheMainWindow: zero while About
    // blocks the main window, one after it closes.
    int clicksThroughToMainWindow = 0;
    bool menuOpened = false;
};

// Left-clicks SpeedButton1 and right-clicks Image1 through the main window's own window handle, so
// a modal window in front can hold them back as it would a user's clicks. Then it records what got
// through, and closes PopupMenu2 so the next call starts with it hidden.
void ClickTheMainWindow(Showing& seen)
{
    QSignalSpy clicks(Form1->SpeedButton1, &QToolButton::clicked);
    const QPoint button = Form1->SpeedButton1->mapTo(Form1, Form1->SpeedButton1->rect().center());
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, button);
    // A point inside Image1, where a right click opens PopupMenu2 once nothing blocks the main
    // window.
    const QPoint picture = Form1->Image1->mapTo(Form1, QPoint(10, 8));
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, picture);
    // Lets the clicks and any menu showing be handled before the spy and the menu are read.
    QApplication::processEvents();
    seen.clicksThroughToMainWindow = int(clicks.count());
    seen.menuOpened = Form1->PopupMenu2->isVisible();
    Form1->PopupMenu2->close();
}

// Chooses "About" in the main menu; while the window is up, looks at it,
// tries the main window, and closes it with `press`.
Showing ShowAbout(const Press& press)
{
    Showing seen;
    DialogAnswers answers;
    // Runs while the About window is up. Focus and content are read before anything is clicked or
    // pressed, so they are those of a fresh showing.
    answers.Handle([&seen, &press](QWidget* window) {
        seen.modal = window;
        seen.focus = window->focusWidget();
        seen.content = window->grab().toImage();
        ClickTheMainWindow(seen);
        press();
        if (window->isVisible())
            window->close();  // the press failed; the test reports it
    });
    // Showing the window happens inside this action, and `seen` is returned only after
    // WaitUntilAnswered.
    Form1->About2->trigger();
    answers.WaitUntilAnswered();
    return seen;
}

} // namespace

// Lets Press serve as a column type in QTest data tables, as closeButtonPresses_data needs.
Q_DECLARE_METATYPE(std::function<void()>)

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frameHasNoCaptionButton();
    void layout_data();
    void layout();
    void logoWhiteIsNotPainted();
    void closeButtonPresses_data();
    void closeButtonPresses();

private:
    MemoryRegistry registry_;
    // Puts registry_ in place as the RegistryBackend for the test object's lifetime.
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    // The first showing's content. Every later row of closeButtonPresses must match it.
    QImage firstContent_;
};

void AboutWindowTest::initTestCase()
{
    // The override comes first, so the program's start reads and writes registry_.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The About window already exists but stays hidden until the menu shows it.
    QVERIFY(!Form4->isVisible());
}

void AboutWindowTest::frameHasNoCaptionButton()
{
    QCOMPARE(Form4->windowTitle(), QStringLiteral("About..."));
    const Qt::WindowFlags flags = Form4->windowFlags();
    // Tool is the only window type, with a title but none of the caption buttons listed below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(!flags.testFlag(button));
    QCOMPARE(Form4->size(), QSize(483, 222));
    // Equal minimum and maximum sizes keep the frame from being resized.
    QCOMPARE(Form4->minimumSize(), Form4->maximumSize());
    QVERIFY(!Form4->windowIcon().isNull());
}

void AboutWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Bevel1") << "Bevel1" << QRect(0, 0, 481, 137) << "";
    QTest::newRow("Bevel2") << "Bevel2" << QRect(0, 144, 481, 73) << "";
    QTest::newRow("Image1") << "Image1" << QRect(8, 8, 465, 121) << "";
    QTest::newRow("Image2") << "Image2" << QRect(296, 168, 177, 41) << "";
    // Label6 is a text label with no text, so its geometry is compared as given and its text must
    // be empty.
    QTest::newRow("Label6") << "Label6" << QRect(8, 168, 3, 13) << "";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(200, 184, 75, 25) << "Close";
    QTest::newRow("Label2") << "Label2" << QRect(160, 88, 142, 13) << "ver: 0.01a [ build 18.09.2007 ]";
    // Sized to its text in the window's font: only its top-left corner is fixed.
    QTest::newRow("Label3") << "Label3" << QRect(8, 152, 0, 0) << "Kestrelwork for GP2X";
}

void AboutWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto* control = Form4->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    auto* label = qobject_cast<QLabel*>(control);
    // A label that shows a picture counts as a picture here, so its text is not checked.
    const bool textLabel = label && label->pixmap().isNull();
    // An empty rectangle, such as Label3's 0 by 0, fixes only the position. A text label with text
    // is compared with the rectangle that test::SizedToText gives for it.
    if (geometry.isEmpty())
        QCOMPARE(control->pos(), geometry.topLeft());
    else if (textLabel && !text.isEmpty())
        QCOMPARE(control->geometry(), test::SizedToText(geometry, control));
    else
        QCOMPARE(control->geometry(), geometry);
    if (textLabel)
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->accessibleName(), text);
        QVERIFY(button->icon().isNull());
    } else {
        // Every other checked control takes no focus, which leaves the Close button as the one
        // that gets it.
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
}

void AboutWindowTest::logoWhiteIsNotPainted()
{
    const QImage shot = Form4->grab().toImage();
    const QImage logo = Picture("logo").toImage();
    const QRgb face = Form4->palette().color(QPalette::Window).rgb();
    const QPoint at = Form4->Image2->pos();
    int white = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            // Alpha is masked off, so only the colour bits decide whether a pixel is white.
            const bool isWhite = (logo.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
            white += isWhite;
            // Where the logo is white, the window's face colour must show through; elsewhere the
            // logo's own pixel must show.
            const QRgb expected = isWhite ? face : logo.pixel(x, y);
            QCOMPARE(shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu, expected & 0xFFFFFFu);
        }
    }
    // More than a quarter must be white so the check means something: with 175 by 37, that is over
    // 1618 of 6475 pixels.
    QVERIFY(white > logo.width() * logo.height() / 4);
    QCOMPARE(logo.size(), QSize(175, 37));
}

void AboutWindowTest::closeButtonPresses_data()
{
    QTest::addColumn<Press>("press");
    // Keys go to the About window's handle, where the focused Close button must take them.
    const auto key = [](Qt::Key k) { return Press([k] { QTest::keyClick(Form4->windowHandle(), k); }); };
    QTest::newRow("click") << Press([] { QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton); });
    QTest::newRow("Return") << key(Qt::Key_Return);
    QTest::newRow("Enter") << key(Qt::Key_Enter);
    QTest::newRow("Space") << key(Qt::Key_Space);
}

void AboutWindowTest::closeButtonPresses()
{
    QFETCH(Press, press);
    // Made before the window shows, so it counts only this row's press.
    QSignalSpy clicked(Form4->BitBtn1, &QPushButton::clicked);
    const Showing seen = ShowAbout(press);

    QCOMPARE(seen.modal, static_cast<QWidget*>(Form4));
    QCOMPARE(seen.focus, static_cast<QWidget*>(Form4->BitBtn1));
    // Exactly one click, so the press itself closed the window and ShowAbout's fallback close did
    // not.
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!Form4->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame must be centred on the primary screen's available area, to within 2 pixels of
    // Manhattan distance.
    QVERIFY((Form4->frameGeometry().center() - screen.center()).manhattanLength() <= 2);

    // While it was up, the main window's tool bar and menu did not respond.
    QCOMPARE(seen.clicksThroughToMainWindow, 0);
    QVERIFY(!seen.menuOpened);

    // Every showing looks like the first.
    QVERIFY(!seen.content.isNull());
    // The first row to run sets the reference.
    if (firstContent_.isNull())
        firstContent_ = seen.content;
    QCOMPARE(seen.content, firstContent_);

    // Once it has closed, the same clicks reach the main window again.
    Showing after;
    // Uses a fresh Showing, because only the counts taken after closing matter here.
    ClickTheMainWindow(after);
    QCOMPARE(after.clicksThroughToMainWindow, 1);
    QVERIFY(after.menuOpened);
}

KW_WINDOW_TEST_MAIN(AboutWindowTest)

#include "AboutWindowTest.moc"
