// The splash window through a real start-up: it closes on the second tick of
// its timer and before the main window shows, ignores clicks and closes from
// outside, has its rounded outline, and shows the yellow version line over
// the banner.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/qt/Application.h"
#include "platform/qt/Pictures.h"
#include "tests/support/WindowTest.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>

#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kw;

namespace {

// The shape the splash is cut to: Windows keeps it with the window's
// handle; elsewhere it is the widget's mask.
QRegion SplashRegion()
{
#ifdef _WIN32
    QRegion shape;
    const HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(reinterpret_cast<HWND>(Form5->winId()), region) != ERROR) {
        std::vector<char> data(::GetRegionData(region, 0, nullptr));
        auto* rects = reinterpret_cast<RGNDATA*>(data.data());
        if (!data.empty() && ::GetRegionData(region, static_cast<DWORD>(data.size()), rects)) {
            const auto* rect = reinterpret_cast<const RECT*>(rects->Buffer);
            for (DWORD i = 0; i < rects->rdh.nCount; ++i)
                shape += QRect(rect[i].left, rect[i].top, rect[i].right - rect[i].left, rect[i].bottom - rect[i].top);
        }
    }
    ::DeleteObject(region);
    return shape;
#else
    return Form5->mask();
#endif
}

struct Tick {
    qint64 at;
    bool splashVisible;
    QStringList windowsOnScreen;
    QRegion splashShape;  // while the splash is up: closed, it has no window
};

QStringList WindowsOnScreen()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names << (window->objectName().isEmpty() ? QLatin1String(window->metaObject()->className()) : window->objectName());
    }
    return names;
}

// Watches every event of the start-up, from inside its event loops: when the
// splash shows and hides, each tick of its timer, and when the main window shows.
class StartUpRecorder : public QObject {
public:
    StartUpRecorder()
    {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~StartUpRecorder() override { qApp->removeEventFilter(this); }

    std::optional<qint64> splashShown, splashHidden, mainWindowShown;
    std::vector<Tick> ticks;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const qint64 now = clock_.elapsed();
        if (Form5 && receiver == Form5 && event->type() == QEvent::Show && !splashShown)
            splashShown = now;
        if (Form5 && receiver == Form5 && event->type() == QEvent::Hide && !splashHidden)
            splashHidden = now;
        if (Form5 && receiver == Form5->Timer1 && event->type() == QEvent::Timer)
            ticks.push_back({now, Form5->isVisible(), WindowsOnScreen(), SplashRegion()});
        if (Form1 && receiver == Form1 && event->type() == QEvent::Show && !mainWindowShown) {
            mainWindowShown = now;
            // The start-up is over: leave the program's event loop the usual way.
            QTimer::singleShot(0, Form1, [] { Form1->Close(); });
        }
        return false;
    }

private:
    QElapsedTimer clock_;
};

// Clicks on the splash while it is up; it has nothing that answers them.
void ClickOnTheSplashSoon()
{
    QTimer::singleShot(500, [] {
        if (!Form5 || !Form5->windowHandle())
            return;
        const QPoint middle = Form5->rect().center();
        QTest::mouseClick(Form5->windowHandle(), Qt::LeftButton, {}, middle);
        QTest::mouseClick(Form5->windowHandle(), Qt::RightButton, {}, middle);
        QTest::mouseDClick(Form5->windowHandle(), Qt::LeftButton, {}, QPoint(60, 85));
    });
}

// A close asked for from outside while the splash is up, and what it left.
struct OutsideClose {
    const char* how;
    bool accepted = true;
    bool visibleAfter = false;
    int tickCountAfter = 0;
};

// Closes the splash from outside as soon as it is up: through QWidget's
// close(), as any code may call it, and by the close event the window
// system sends for the window manager's close command.
void CloseTheSplashOnceUp(std::vector<OutsideClose>& closes)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &closes] {
        if (!Form5 || !Form5->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        OutsideClose byCall{"QWidget::close()"};
        byCall.accepted = Form5->close();
        byCall.visibleAfter = Form5->isVisible();
        byCall.tickCountAfter = SplashTickCount;
        closes.push_back(byCall);

        OutsideClose bySystem{"the window system's close event"};
        QCloseEvent event;
        QApplication::sendEvent(Form5->windowHandle(), &event);
        bySystem.accepted = event.isAccepted();
        bySystem.visibleAfter = Form5->isVisible();
        bySystem.tickCountAfter = SplashTickCount;
        closes.push_back(bySystem);
    });
    poll->start();
}

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

} // namespace

class SplashWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void closesOnTheSecondTickBeforeTheMainWindowShows();
    void closesFromOutsideAreRefusedWhileItIsUp();
    void cornersAreCutAlongQuarterEllipses();
    void versionLineIsYellowOverTheBanner();
    void layout();

private:
    MemoryRegistry registry_;
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    StartUpRecorder recorder_;
    std::vector<OutsideClose> outsideCloses_;
    int exitCode_ = -1;
};

void SplashWindowTest::initTestCase()
{
    // The start-up as the program entry runs it.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    ClickOnTheSplashSoon();
    CloseTheSplashOnceUp(outsideCloses_);
    QTimer::singleShot(15000, [] { QCoreApplication::exit(99); });
    test::StartAsTheProgramDoes();
    exitCode_ = Application->Run();
}

void SplashWindowTest::closesOnTheSecondTickBeforeTheMainWindowShows()
{
    QCOMPARE(exitCode_, 0);
    QVERIFY(recorder_.splashShown && recorder_.splashHidden && recorder_.mainWindowShown);

    // Two ticks, both while the splash was up; the second closed it.
    QCOMPARE(recorder_.ticks.size(), std::size_t{2});
    QVERIFY(recorder_.ticks[0].splashVisible);
    QVERIFY(recorder_.ticks[1].splashVisible);
    QVERIFY(*recorder_.splashHidden >= recorder_.ticks[1].at);
    QCOMPARE(SplashTickCount, 3);
    QVERIFY(!Form5->Timer1->isActive());
    QVERIFY(!Form5->isVisible());

    const qint64 shownFor = *recorder_.splashHidden - *recorder_.splashShown;
    QVERIFY2(shownFor >= 1700 && shownFor <= 3500, qPrintable(QString::number(shownFor)));

    // The main window appears only after the splash has gone, and nothing
    // else of the program was on the screen meanwhile: the clicks made on the
    // splash opened nothing and did not close it early.
    QVERIFY(*recorder_.mainWindowShown > *recorder_.splashHidden);
    for (const Tick& tick : recorder_.ticks)
        QCOMPARE(tick.windowsOnScreen, QStringList({"Form5"}));
    for (QWidget* child : Form5->findChildren<QWidget*>())
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
}

void SplashWindowTest::closesFromOutsideAreRefusedWhileItIsUp()
{
    // Both closes came before the second tick and left the splash up; it
    // then closed itself on its second tick.
    QCOMPARE(outsideCloses_.size(), std::size_t{2});
    for (const OutsideClose& close : outsideCloses_) {
        QVERIFY2(!close.accepted, close.how);
        QVERIFY2(close.visibleAfter, close.how);
        QVERIFY2(close.tickCountAfter < 3, close.how);
    }
    QCOMPARE(recorder_.ticks.size(), std::size_t{2});
    QVERIFY(recorder_.ticks[0].splashVisible && recorder_.ticks[1].splashVisible);
    QCOMPARE(SplashTickCount, 3);
    QVERIFY(!Form5->isVisible());
}

void SplashWindowTest::cornersAreCutAlongQuarterEllipses()
{
    // Pixels cut from each row at a corner of a 25 x 25 corner ellipse, from
    // the outer row inwards; the rows below keep their full width.
    const int cut[] = {9, 7, 5, 4, 3, 2, 2, 1, 1};
    QVERIFY(!recorder_.ticks.empty());
    const QRegion mask = recorder_.ticks.front().splashShape;
#ifdef _WIN32
    // The system's round-rectangle region leaves out the right column and the
    // bottom row of the rectangle it is given.
    const QRect shape(0, 0, 464, 121);
#else
    const QRect shape(0, 0, 465, 122);
#endif
    QCOMPARE(mask.boundingRect(), shape);
    for (int row = 0; row < 13; ++row) {
        const int inset = row < int(std::size(cut)) ? cut[row] : 0;
        for (int x = 0; x < 14; ++x) {
            const bool inside = x >= inset;
            // The four corners mirror each other.
            const int right = shape.right() - x, bottom = shape.bottom() - row;
            for (QPoint pixel : {QPoint(x, row), QPoint(right, row), QPoint(x, bottom), QPoint(right, bottom)})
                QVERIFY2(mask.contains(pixel) == inside, qPrintable(QStringLiteral("%1,%2").arg(pixel.x()).arg(pixel.y())));
        }
    }
    // Between the corners, every pixel of the window is inside.
    const QRegion edges = QRegion(shape.adjusted(14, 0, -14, 0)) + QRegion(shape.adjusted(0, 14, 0, -14));
    QCOMPARE(mask.intersected(edges), edges);
}

void SplashWindowTest::versionLineIsYellowOverTheBanner()
{
    const QImage shot = Form5->grab().toImage();
    const QImage banner = Picture("banner").toImage();
    const QRect line = Form5->Label1->geometry();
    int yellow = 0, fromBanner = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const QColor seen(shot.pixel(x, y)), under(banner.pixel(x, y));
            // Each pixel is the banner's, or the banner blended towards yellow.
            QVERIFY2(seen.red() >= under.red() - 1 && seen.green() >= under.green() - 1 && seen.blue() <= under.blue() + 1,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            yellow += At(shot, x, y) == 0xFFFF00u;
            fromBanner += At(shot, x, y) == At(banner, x, y);
        }
    }
    QVERIFY2(yellow >= 20, qPrintable(QString::number(yellow)));
    QVERIFY2(fromBanner > line.width() * line.height() / 2, qPrintable(QString::number(fromBanner)));

    // The banner ends at row 120; the bottom row shows the window's colour.
    const QRgb face = Form5->palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
    for (int x : {20, 232, 440})
        QCOMPARE(At(shot, x, 121), face);
    // Unscaled: the picture's column 464 is the window's last column.
    QCOMPARE(At(shot, 464, 40), At(banner, 464, 40));
}

void SplashWindowTest::layout()
{
    QCOMPARE(Form5->size(), QSize(465, 122));
    QCOMPARE(Form5->minimumSize(), Form5->maximumSize());
    QVERIFY(Form5->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form5->Image1->geometry(), QRect(0, 0, 465, 121));
    QCOMPARE(Form5->Image1->pixmap().size(), QSize(468, 121));
    QCOMPARE(Form5->Label1->geometry(), test::SizedToText(QRect(48, 80, 142, 13), Form5->Label1));
    QCOMPARE(Form5->Label1->text(), QStringLiteral("ver: 0.01a [ build 18.09.2007 ]"));
    QCOMPARE(Form5->Label1->font().pixelSize(), 11);
    QCOMPARE(Form5->Label1->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(Form5->Timer1->interval(), 1000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(Form5->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(Form5->frameGeometry().center().y() - screen.center().y()) <= 1);
}

KW_WINDOW_TEST_MAIN(SplashWindowTest)

#include "SplashWindowTest.moc"
