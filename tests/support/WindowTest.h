#pragma once
// What the window tests share: their main(), the program's start-up steps,
// and opening a file in the editor through the real Open dialog.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "platform/core/TextFile.h"
#include "platform/qt/Application.h"
#include "tests/support/DialogAnswers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace kw::test {

template <class Test>
int RunWindowTest(int argc, char** argv)
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(ProgramTitle);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// The test functions of a Qt Test class, in their order: the private slots
// other than the four fixture slots and the data functions.
inline QStringList TestFunctions(const QMetaObject& test)
{
    const QStringList fixtures = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    QStringList names;
    for (int i = test.methodOffset(); i < test.methodCount(); ++i) {
        const QMetaMethod method = test.method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
            !fixtures.contains(name) && !name.endsWith(QLatin1String("_data")))
            names << name;
    }
    return names;
}

// For tests whose every slot needs a process of its own, such as the
// program's start-up, which happens once a process. One slot named alone runs
// here; otherwise each slot (all of them, or those named, in the order
// named) runs in a fresh copy of this program, with the other arguments.
template <class Test>
int RunEachSlotInAProcessOfItsOwn(int argc, char** argv)
{
    const QStringList known = TestFunctions(Test::staticMetaObject);
    QStringList named, options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        (known.contains(argument.section(QLatin1Char(':'), 0, 0)) ? named : options) << argument;
    }
    const bool listing = options.contains(QLatin1String("-functions")) ||
                         options.contains(QLatin1String("-datatags")) || options.contains(QLatin1String("-help"));
    if (named.size() == 1 || listing)
        return RunWindowTest<Test>(argc, argv);
    if (named.isEmpty())
        named = known;
    QCoreApplication application(argc, argv);
    int failed = 0;
    for (const QString& slot : named) {
        if (QProcess::execute(QCoreApplication::applicationFilePath(), options + QStringList{slot}) != 0)
            ++failed;
    }
    return failed;
}

// The program entry's steps before its event loop: the main window (with
// the splash, the dialogs and the settings load), then the About window.
inline void StartAsTheProgramDoes()
{
    Application->CreateForm(Form1);
    Application->CreateForm(Form4);
}

inline QString ToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Whether text is as wide as the windows were designed for. Windows draws
// "MS Sans Serif" with its outline twin of the same widths; Wine has none and
// takes Tahoma, whose text is wider.
#ifdef _WIN32
inline constexpr bool TextWidthsAsDesigned = false;
#else
inline constexpr bool TextWidthsAsDesigned = true;
#endif

// Where a control sized to its text must be: its designed place and height,
// and its designed width where the text has its designed width.
inline QRect SizedToText(const QRect& designed, const QWidget* control)
{
    return TextWidthsAsDesigned ? designed : QRect(designed.topLeft(), QSize(control->width(), designed.height()));
}

// How a report of a failed file operation ends: the system's own text for
// the error.
inline QString ErrorReportEnd(int osError)
{
    return QString::fromLocal8Bit(SystemErrorText(osError)) + QLatin1Char('.');
}

// Shows `form` modally through `show`, runs `use` while it is shown,
// closes it with its close command, and returns once `show` has returned.
inline void WhileShown(TForm* form, const std::function<void()>& show, const std::function<void()>& use)
{
    bool ran = false;
    QTimer::singleShot(0, form, [&] {
        if (form->isVisible() && QApplication::activeModalWidget() == form) {
            use();
            ran = true;
        }
        form->close();
    });
    show();
    QVERIFY(ran);
    QVERIFY(!form->isVisible());
}

// A click that goes through the window system, so that a window blocked by a
// modal one would not get it.
inline void ClickAsTheUser(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// Types the file's name into the Open dialog, as a user would.
inline void OpenInEditor(const std::filesystem::path& file)
{
    DialogAnswers answers;
    answers.TypeFileName(ToQString(file));
    Form1->SpeedButton2->click();
    QVERIFY(answers.AllAnswered());
}

} // namespace kw::test

#define KW_WINDOW_TEST_MAIN(Test) \
    int main(int argc, char** argv) { return kw::test::RunWindowTest<Test>(argc, argv); }

#define KW_PROCESS_PER_SLOT_TEST_MAIN(Test) \
    int main(int argc, char** argv) { return kw::test::RunEachSlotInAProcessOfItsOwn<Test>(argc, argv); }
