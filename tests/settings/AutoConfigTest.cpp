// "AutoConfig Module" and the preset switch boxes of Compiler Options, driven
// through the real dialog. The toolchains are small shell scripts in folders
// of the test's own that answer the questions a compiler driver answers; the
// fixed install folders lie under a root of the test's own, and PATH,
// DEVKITGP2X and XDG_DATA_HOME are the test's. One case runs the search
// against the machine's real g++.

#include "app/MainWindow.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/core/Registry.h"
#include "platform/qt/TimedProgramRunner.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainPickDialog.h"
#include "settings/ToolchainSearch.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/WindowTest.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace kw;
using kw::test::ClickAsTheUser;
using kw::test::DialogAnswers;
using kw::test::WhileShown;

namespace {

// The registry key that "Save Config" writes the switches under; presetBoxEditsTheSwitchesInPlace
// reads PCCSwitches and GP2XCSwitches from it.
const std::string ProductKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork";

// How a fake compiler behaves when asked anything.
enum class Behaviour { Answers, Hangs, Crashes };

// One fake toolchain: MakeFake writes one script as both its g++ and its gcc, named prefix plus
// driver, so a prefix of "arm-linux-" gives arm-linux-g++ and arm-linux-gcc in `folder`.
struct FakeCompiler {
    QString folder;  // where its programs go, made as needed
    QString prefix;  // "" for the PC
    QString machine;
    QString version;
    QString sysroot;    // what -print-sysroot answers
    QString libraries;  // the "libraries:" list of -print-search-dirs
    Behaviour behaviour = Behaviour::Answers;
};

// Replaces the file whole and makes it readable and runnable by all (0755); false on a short write
// or when the permissions cannot be set. It also writes plain files such as libc.so, which are
// never run.
bool WriteScript(const QString& file, const QByteArray& text)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return false;
    out.close();
    return out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
}

// Writes the C and C++ drivers of a fake toolchain. Asked something else,
// an answering one prints its arguments in brackets and exits with 7, so a
// wrapper can be seen to pass everything on.
void MakeFake(const FakeCompiler& fake)
{
    // QVERIFY in this void helper returns from the helper alone; the failure is still recorded,
    // and the calling case goes on.
    QVERIFY(QDir().mkpath(fake.folder));
    QByteArray script = "#!/bin/sh\n";
    // The hanging or crashing line comes before the case statement, so such a fake never reaches
    // any answer.
    if (fake.behaviour == Behaviour::Hangs)
        script += "while :; do sleep 1; done\n";
    else if (fake.behaviour == Behaviour::Crashes)
        script += "kill -SEGV $$\n";
    // Each question gets one line back, except -print-search-dirs, which answers in three lines
    // with "=" before the libraries list. Anything else is echoed as bracketed arguments: "-x" and
    // "two words" give "[-x][two words]" and a line feed, with exit status 7. The values go
    // between single quotes as they stand.
    script += "case \"$1\" in\n"
              "  -dumpmachine) echo '" + fake.machine.toUtf8() + "' ;;\n"
              "  -dumpversion) echo '" + fake.version.toUtf8() + "' ;;\n"
              "  -print-sysroot) echo '" + fake.sysroot.toUtf8() + "' ;;\n"
              "  -print-search-dirs) printf 'install: /nonexistent/gcc/\\nprograms: =/nonexistent/\\nlibraries: =%s\\n' '" +
              fake.libraries.toUtf8() + "' ;;\n"
              "  *) printf '[%s]' \"$@\"; echo; exit 7 ;;\n"
              "esac\n";
    // Both drivers get the same script, so a search that wants g++ and gcc side by side finds
    // both.
    for (const char* driver : {"g++", "gcc"})
        QVERIFY(WriteScript(fake.folder + QLatin1Char('/') + fake.prefix + QLatin1String(driver), script));
}

void MakeFolders(const QString& root, const QStringList& folders)
{
    for (const QString& folder : folders)
        QVERIFY(QDir(root).mkpath(folder));
}

// Sets an environment variable (unsets it for a null value) while alive.
class ScopedVariable {
public:
    // Keeps the old value only when the variable is set, so a variable that was unset is unset
    // again afterwards, not left empty. A null value unsets; an empty value that is not null sets
    // the variable to nothing.
    ScopedVariable(const char* name, const QString& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // Puts back the value found at construction, or unsets the variable if it was unset then.
    ~ScopedVariable()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the old value twice, the second time over whatever came between.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

// Puts the fixed install folders under `root` while alive.
class ScopedSystemFolderRoot {
public:
    // folders_ is declared before use_, so it is made first and still exists while the override
    // that refers to it is in place; swapping the members would hand the override a folder set not
    // yet made.
    explicit ScopedSystemFolderRoot(const std::string& root) : folders_{root}, use_(folders_) {}

private:
    SystemFolders folders_;
    ScopedOverride<SystemFolders> use_;
};

// SettingEdits is one flat list with six edits a page, so page 1 reads indices 6 to 11. The cases
// read index 0 as the compiler folder and indices 4 and 5 as the include and library folders.
QStringList PageTexts(int page)
{
    QStringList texts;
    const auto edits = Form2->SettingEdits();
    for (std::size_t i = 0; i < 6; ++i)
        texts << edits[static_cast<std::size_t>(page) * 6 + i]->text();
    return texts;
}

// selected is the row that was current when the list appeared, before the answer picks one; it
// stays -1 when no row was current.
struct ListSeen {
    QStringList rows;  // the four columns, joined by " | "
    int selected = -1;
};

// Answers the pick list: notes what it showed and picks `row`, or cancels
// it when `row` is negative.
void PickFromList(DialogAnswers& answers, ListSeen& seen, int row)
{
    // Reads every row and the list's own current row before changing anything, so seen.selected
    // shows what the dialog offered first.
    answers.HandleWindowOf<ToolchainPickDialog>([&seen, row](ToolchainPickDialog* dialog) {
        for (int i = 0; i < dialog->List->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int column = 0; column < 4; ++column)
                columns << dialog->List->topLevelItem(i)->text(column);
            seen.rows << columns.join(QLatin1String(" | "));
        }
        seen.selected = dialog->List->indexOfTopLevelItem(dialog->List->currentItem());
        // A negative row cancels without picking, leaving the list's current row as it was.
        if (row < 0) {
            ClickAsTheUser(dialog->Buttons->button(QDialogButtonBox::Cancel));
            return;
        }
        dialog->List->setCurrentItem(dialog->List->topLevelItem(row));
        ClickAsTheUser(dialog->Buttons->button(QDialogButtonBox::Ok));
    });
}

// A check box takes a click on its box or its caption, not beside them.
void ClickCheckBox(TCheckBox* box)
{
    QWidget* window = box->window();
    // Half the box's height from its top left lands on the indicator square. The point is mapped
    // into window coordinates because the click goes to the window, as a user's click would.
    const QPoint onTheBox(box->height() / 2, box->height() / 2);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, box->mapTo(window, onTheBox));
}

QString FileText(const QString& file)
{
    QFile in(file);
    // An empty text when the file cannot be opened, e.g. a log that no program wrote.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

QStringList FileLines(const QString& file)
{
    // Blank parts are dropped, so two lines with a final line feed give two entries, and a missing
    // file gives none.
    return FileText(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A figure of /proc/self/status, in KiB; -1 when there is none.
long StatusKiB(const char* field)
{
    // A line reads like "VmHWM:   12345 kB": what follows the field name, trimmed and cut at its
    // first blank, gives 12345. The result is -1 when the file or the field is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Makes the peak resident set (VmHWM) the resident set of now, as Linux
// allows since 4.0; false where it does not.
bool ResetPeakResidentSet()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // False when the file cannot be opened or the byte not written; the caller then measures
    // against the peak of the whole run.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The dialog's signs of a search under way.
bool ShowsASearch()
{
    // All three signs must agree: the dialog's own state, the button's caption and the busy
    // cursor.
    return Form2->Searching() && Form2->SpeedButton9->text() == QLatin1String("Stop Searching") &&
           Form2->cursor().shape() == Qt::BusyCursor;
}

bool ShowsNoSearch()
{
    // The same three signs, each back at rest.
    return !Form2->Searching() && Form2->SpeedButton9->text() == QLatin1String("AutoConfig Module") &&
           Form2->cursor().shape() == Qt::ArrowCursor;
}

} // namespace

// The cases share one main window and the one Form2 it shows from its menu; init puts the edits
// and the environment back before each case.
class AutoConfigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fillsTheEditsOfThePageShown_data();
    void fillsTheEditsOfThePageShown();
    void severalCandidatesAreListedBestFirst_data();
    void severalCandidatesAreListedBestFirst();
    void cancelledListLeavesTheEdits();
    void folderWithABlankIsFilledByANameWithoutOne_data();
    void folderWithABlankIsFilledByANameWithoutOne();
    void blankFolderWithoutAnotherNameIsWarned();
    void prefixedToolchainGetsAWrapperFolder();
    void wrapperFolderThatCannotBeMadeIsReported();
    void noneFoundSaysWhatWasSearchedAndHowToGetOne_data();
    void noneFoundSaysWhatWasSearchedAndHowToGetOne();
    void survivesCandidatesThatHangOrCrash();
    void filesThatMayNotRunAreNoCandidates();
    void floodingCandidateIsEndedAndReported();
    void hangingCandidateLeavesTheDialogResponsive();
    void stopEndsTheSearchAndASecondPressStartsNone();
    void closingTheDialogStopsTheSearch();
    void showingTheDialogStartsNoProgram();
    void findsTheRealCompilerOfThisMachine();
    void presetBoxesFitTheirGroupBox();
    void presetBoxEditsTheSwitchesInPlace_data();
    void presetBoxEditsTheSwitchesInPlace();
    void typedSwitchesTickTheirBoxes_data();
    void typedSwitchesTickTheirBoxes();
    void sdlIsAskedOnlyWhenItsBoxIsTicked();

private:
    // Fake and Root name paths inside the folder of fakes and under the root of fixed install
    // folders.
    QString Fake(const QString& name) const { return fakes_.filePath(name); }
    QString Root(const QString& name) const { return root_.filePath(name); }
    // The fixed folders of a case that has none.
    QString NoRoot(const QString& name) const { return empty_.filePath(name); }
    // The test's XDG_DATA_HOME; wrapper folders go under its kestrelwork/toolchains.
    QString DataHome() const { return data_.path(); }
    // Presses "AutoConfig Module" on `page` while the dialog is shown from
    // the menu; the registry must be the same afterwards.
    void PressAutoConfig(TTabSheet* page, const std::function<void()>& afterwards = {});

    // Folders without blanks: a blank in a folder brings a warning of its own.
    static QString Template() { return QDir::tempPath() + QStringLiteral("/kw-autoconfig-XXXXXX"); }

    // Stands in for the system registry for the whole run, so PressAutoConfig can compare its
    // contents before and after a press.
    MemoryRegistry registry_;
    // Held by pointer so that init can end each override and start another, in an order of its
    // choosing.
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    std::unique_ptr<ScopedSystemFolderRoot> useRoot_;
    // Each folder's name comes from Template, so none of these paths holds a blank unless a case
    // adds one below it.
    QTemporaryDir fakes_{Template()};
    QTemporaryDir root_{Template()};
    QTemporaryDir data_{Template()};
    QTemporaryDir empty_{Template()};
    std::unique_ptr<ScopedVariable> path_;
    std::unique_ptr<ScopedVariable> devkit_;
    std::unique_ptr<ScopedVariable> dataHome_;
};

void AutoConfigTest::initTestCase()
{
    // Every fake is made once here; the cases pick which ones are found through PATH, DEVKITGP2X
    // and the root of the fixed folders.
    QVERIFY(fakes_.isValid() && root_.isValid() && data_.isValid() && empty_.isValid());
    // Two PC compilers: one finds its C library through its search list,
    // the other has a sysroot of its own.
    MakeFolders(fakes_.path(), {"sdl", "pc1/include", "pc1/lib", "pc2/sysroot/usr/include", "pc2/sysroot/usr/lib",
                                "devkit/sysroot/usr/include", "devkit/sysroot/usr/lib", "devkit/sysroot/usr/bin",
                                "eabi/usr/arm-linux-gnueabi/include", "eabi/usr/arm-linux-gnueabi/lib"});
    // pc1/lib and the EABI library folder each get a libc.so; these are the library folders the
    // cases expect to be filled.
    QVERIFY(WriteScript(Fake("pc1/lib/libc.so"), "/* GNU ld script */\n"));
    QVERIFY(WriteScript(Fake("eabi/usr/arm-linux-gnueabi/lib/libc.so"), "/* GNU ld script */\n"));
    // The search list names pc1/lib twice, once through "gcc/..", and there is no sysroot;
    // fillsTheEditsOfThePageShown expects pc1/bin, pc1/include and pc1/lib.
    MakeFake({Fake("pc1/bin"), "", "x86_64-linux-gnu", "12.2", "", Fake("pc1/lib/gcc/../") + ":" + Fake("pc1/lib/")});
    // With a sysroot of its own, the expected folders are its usr/include and usr/lib.
    MakeFake({Fake("pc2/bin"), "", "x86_64-pc-linux-gnu", "10", Fake("pc2/sysroot"), ""});
    // Builds for ARM, so on the PC page it is found but not usable.
    MakeFake({Fake("wrongarch/bin"), "", "arm-linux-gnueabi", "12", "", ""});
    // Hanging and crashing fakes reach no answer, so their values stay empty.
    MakeFake({Fake("hang/bin"), "", "", "", "", "", Behaviour::Hangs});
    MakeFake({Fake("crash/bin"), "", "", "", "", "", Behaviour::Crashes});
    // One that answers without end, and one that notes each question before it hangs.
    for (const char* driver : {"g++", "gcc"}) {
        // flood/bin repeats a machine line without end. noted/bin appends its path and arguments
        // to noted.log, one line per start, and then hangs, so the log counts the candidates
        // started, e.g. "<fakes>/noted/bin/g++ -dumpmachine".
        QVERIFY(QDir().mkpath(Fake("flood/bin")) && QDir().mkpath(Fake("noted/bin")));
        QVERIFY(WriteScript(Fake("flood/bin/") + driver, "#!/bin/sh\nexec /usr/bin/yes 'x86_64-linux-gnu'\n"));
        QVERIFY(WriteScript(Fake("noted/bin/") + driver,
                            "#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(Fake("noted.log")) +
                                "'\nwhile :; do sleep 1; done\n"));
    }
    // Toolchains in folders with a blank: a PC one with a sysroot there, and a devkitGP2X.
    MakeFolders(fakes_.path(), {"with blank/sysroot/usr/include", "with blank/sysroot/usr/lib",
                                "dev kit/sysroot/usr/include", "dev kit/sysroot/usr/lib"});
    // A PC toolchain whose folder name holds a blank.
    MakeFake({Fake("with blank/bin"), "", "x86_64-linux-gnu", "12", Fake("with blank/sysroot"), ""});
    // A toolchain named as devkitGP2X names its drivers, in a folder with a blank, found through
    // DEVKITGP2X.
    MakeFake({Fake("dev kit/bin"), "arm-linux-", "arm-linux", "4.0.2", Fake("dev kit/sysroot"), ""});
    // SDL's configuration programs, which note each time they are asked.
    const QByteArray noted = "echo \"$0\" >> '" + QFile::encodeName(Fake("sdl.log")) + "'\n";
    QVERIFY(QDir().mkpath(Fake("sdl/gp2x")));
    // Answers two lines whatever it is asked; the test expects them joined as "-I/usr/include/SDL2
    // -D_REENTRANT -lSDL2".
    QVERIFY(WriteScript(Fake("sdl/sdl2-config"),
                        "#!/bin/sh\n" + noted + "echo '-I/usr/include/SDL2 -D_REENTRANT'\necho '-lSDL2'\n"));
    QVERIFY(WriteScript(Fake("sdl/pkg-config"), "#!/bin/sh\n" + noted + "echo '-lSDL2'\n"));
    // The GP2X one sits in sdl/gp2x, the folder that sdlIsAskedOnlyWhenItsBoxIsTicked puts in
    // Edit7.
    QVERIFY(WriteScript(Fake("sdl/gp2x/sdl-config"),
                        "#!/bin/sh\n" + noted + "echo '-I/sdl/include/SDL -D_GNU_SOURCE=1'\necho '-L/sdl/lib -lSDL'\n"));
    // For the GP2X: devkitGP2X's naming, Open2x's under the fixed folders
    // (two versions), and Debian's EABI compiler on PATH, whose sysroot "/"
    // is no sysroot of its own.
    MakeFake({Fake("devkit/bin"), "arm-linux-", "arm-linux", "4.0.2", Fake("devkit/sysroot"), ""});
    // Two Open2x versions under the root: 4.1.1 names a library folder and 4.0.2 none, which
    // prefixedToolchainGetsAWrapperFolder relies on when Edit11 stays empty.
    MakeFake({Root("opt/open2x/gcc-4.1.1-glibc-2.3.6/bin"), "arm-open2x-linux-", "arm-open2x-linux", "4.1.1", "",
              Root("opt/open2x/gcc-4.1.1-glibc-2.3.6/arm-open2x-linux/lib/")});
    MakeFake({Root("opt/open2x/gcc-4.0.2/bin"), "arm-open2x-linux-", "arm-open2x-linux", "4.0.2", "", ""});
    // The library entry climbs four folders from .../gcc-cross/arm-linux-gnueabi/12 to eabi/usr,
    // so with its ".." taken out it names eabi/usr/arm-linux-gnueabi/lib, the library folder the
    // GP2X row expects.
    MakeFake({Fake("eabi/bin"), "arm-linux-gnueabi-", "arm-linux-gnueabi", "12", "/",
              Fake("eabi/usr/lib/gcc-cross/arm-linux-gnueabi/12/../../../../arm-linux-gnueabi/lib/")});
    // The include and library folders of the 4.1.1 toolchain, made under the root.
    MakeFolders(root_.path(), {"opt/open2x/gcc-4.1.1-glibc-2.3.6/arm-open2x-linux/include",
                               "opt/open2x/gcc-4.1.1-glibc-2.3.6/arm-open2x-linux/lib"});

    // Set for the whole run, before any form exists.
    dataHome_ = std::make_unique<ScopedVariable>("XDG_DATA_HOME", DataHome());
    // Put in place before the forms are made, so whatever they read at creation comes from the
    // memory registry.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    Application->CreateForm(Form1);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

// Every case starts with nothing to find, not even in the fixed folders,
// and the edits as a user left them.
void AutoConfigTest::init()
{
    // The old ones go first: each puts back what it found.
    useRoot_.reset();
    path_.reset();
    devkit_.reset();
    // With the empty folder as root and as PATH, and DEVKITGP2X unset, a case finds nothing until
    // it sets its own.
    useRoot_ = std::make_unique<ScopedSystemFolderRoot>(empty_.path().toStdString());
    path_ = std::make_unique<ScopedVariable>("PATH", empty_.path());
    devkit_ = std::make_unique<ScopedVariable>("DEVKITGP2X", QString());
    // Each edit gets a text of its own, from "typed 1" on, so any edit the module fills, or
    // leaves, can be told apart.
    const auto edits = Form2->SettingEdits();
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(QStringLiteral("typed %1").arg(i + 1));
}

void AutoConfigTest::PressAutoConfig(TTabSheet* page, const std::function<void()>& afterwards)
{
    // WhileShown opens Form2 through the menu action and runs the body while it is shown. The
    // click returns only once the module has finished, so the checks after it see the result.
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(page);
        const Hive before = registry_.Contents();
        ClickAsTheUser(Form2->SpeedButton9);
        // The module fills edits only; the registry changes with "Save Config".
        QVERIFY(registry_.Contents() == before);
        // The module must leave the dialog open; afterwards runs while it still is.
        QVERIFY(Form2->isVisible());
        if (afterwards)
            afterwards();
    });
}

void AutoConfigTest::fillsTheEditsOfThePageShown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("devkit");
    QTest::addColumn<QStringList>("filled");  // compiler, include and library folders
    QTest::newRow("PC, C library from the search list")
        << 0 << Fake("pc1/bin") << QString() << QStringList{Fake("pc1/bin"), Fake("pc1/include"), Fake("pc1/lib")};
    QTest::newRow("PC, sysroot")
        << 0 << Fake("pc2/bin") << QString()
        << QStringList{Fake("pc2/bin"), Fake("pc2/sysroot/usr/include"), Fake("pc2/sysroot/usr/lib")};
    QTest::newRow("GP2X, devkitGP2X")
        << 1 << empty_.path() << Fake("devkit")
        << QStringList{Fake("devkit/bin"), Fake("devkit/sysroot/usr/include"), Fake("devkit/sysroot/usr/lib")};
}

void AutoConfigTest::fillsTheEditsOfThePageShown()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QString, devkit);
    QFETCH(QStringList, filled);
    const ScopedVariable usePath("PATH", path);
    const ScopedVariable useDevkit("DEVKITGP2X", devkit);
    // 1 - page is the other page: 0 and 1 swap.
    const QStringList otherPage = PageTexts(1 - page);
    QStringList expected = PageTexts(page);
    // Indices 0, 4 and 5 take the found folders; the page's other edits keep their "typed n"
    // texts.
    expected[0] = filled[0];
    expected[4] = filled[1];
    expected[5] = filled[2];

    DialogAnswers answers;  // none expected: a single usable toolchain is taken as it is
    PressAutoConfig(page == 0 ? Form2->TabSheet1 : Form2->TabSheet2);
    QCOMPARE(answers.Unexpected(), QStringList());
    QCOMPARE(PageTexts(page), expected);
    QCOMPARE(PageTexts(1 - page), otherPage);
}

void AutoConfigTest::severalCandidatesAreListedBestFirst_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("pick");
    // pick is the row chosen in the list. Row 1 takes pc2 in the PC row. Row 3 takes the EABI
    // compiler in the GP2X row, which is filled as a wrapper folder under the data home, named
    // after its machine.
    QTest::addColumn<QStringList>("filled");
    // The PC's in the order of PATH; one for another machine is no candidate.
    QTest::newRow("PC") << 0 << Fake("pc1/bin") + ":" + Fake("wrongarch/bin") + ":" + Fake("pc2/bin")
                        << QStringList{"g++ | 12.2 | x86_64-linux-gnu | " + Fake("pc1/bin"),
                                       "g++ | 10 | x86_64-pc-linux-gnu | " + Fake("pc2/bin")}
                        << 1
                        << QStringList{Fake("pc2/bin"), Fake("pc2/sysroot/usr/include"), Fake("pc2/sysroot/usr/lib")};
    // For the GP2X devkitGP2X first, then Open2x, newest first, Debian's EABI
    // compiler last, with a warning.
    QTest::newRow("GP2X") << 1 << Fake("eabi/bin")
                          << QStringList{
                                 "arm-linux-g++ | 4.0.2 | arm-linux | " + Fake("devkit/bin"),
                                 "arm-open2x-linux-g++ | 4.1.1 | arm-open2x-linux | " +
                                     Root("opt/open2x/gcc-4.1.1-glibc-2.3.6/bin"),
                                 "arm-open2x-linux-g++ | 4.0.2 | arm-open2x-linux | " + Root("opt/open2x/gcc-4.0.2/bin"),
                                 "arm-linux-gnueabi-g++ (builds for ARM Linux: its programs do not run on a GP2X) | 12 | "
                                 "arm-linux-gnueabi | " + Fake("eabi/bin")}
                          << 3
                          << QStringList{DataHome() + "/kestrelwork/toolchains/arm-linux-gnueabi",
                                         Fake("eabi/usr/arm-linux-gnueabi/include"),
                                         Fake("eabi/usr/arm-linux-gnueabi/lib")};
}

void AutoConfigTest::severalCandidatesAreListedBestFirst()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QStringList, rows);
    QFETCH(int, pick);
    QFETCH(QStringList, filled);
    // The Open2x toolchains under root_ join this case, besides PATH and DEVKITGP2X.
    const ScopedSystemFolderRoot useRoot(root_.path().toStdString());
    const ScopedVariable usePath("PATH", path);
    const ScopedVariable useDevkit("DEVKITGP2X", Fake("devkit"));
    DialogAnswers answers;
    ListSeen seen;
    PickFromList(answers, seen, pick);
    PressAutoConfig(page == 0 ? Form2->TabSheet1 : Form2->TabSheet2);
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.Unexpected(), QStringList());
    QCOMPARE(seen.rows, rows);
    // The best candidate, the first row, is the one current when the list appears.
    QCOMPARE(seen.selected, 0);
    const QStringList texts = PageTexts(page);
    QCOMPARE((QStringList{texts[0], texts[4], texts[5]}), filled);
}

void AutoConfigTest::cancelledListLeavesTheEdits()
{
    // Two usable PC compilers, so the list is shown; cancelling it must leave every edit as typed.
    const ScopedVariable usePath("PATH", Fake("pc1/bin") + ":" + Fake("pc2/bin"));
    const QStringList before = PageTexts(0);
    DialogAnswers answers;
    ListSeen seen;
    PickFromList(answers, seen, -1);
    PressAutoConfig(Form2->TabSheet1);
    QVERIFY(answers.AllAnswered());
    QCOMPARE(seen.rows.size(), 2);
    QCOMPARE(PageTexts(0), before);
}

void AutoConfigTest::folderWithABlankIsFilledByANameWithoutOne_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("devkit");
    QTest::addColumn<QString>("wrappers");  // under the data folder's toolchains
    QTest::addColumn<QString>("real");      // the toolchain's own folder
    QTest::addColumn<QStringList>("drivers");
    QTest::newRow("PC") << 0 << Fake("with blank/bin") << QString() << "x86_64-linux-gnu" << Fake("with blank")
                        << QStringList{"g++", "gcc"};
    QTest::newRow("GP2X") << 1 << empty_.path() << Fake("dev kit") << "arm-linux" << Fake("dev kit")
                          << QStringList{"arm-linux-g++", "arm-linux-gcc"};
}

// The script passes folders unquoted: a toolchain in a folder with a blank
// gets wrappers and links without one, in its wrapper folder.
void AutoConfigTest::folderWithABlankIsFilledByANameWithoutOne()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QString, devkit);
    QFETCH(QString, wrappers);
    QFETCH(QString, real);
    QFETCH(QStringList, drivers);
    // Removed first, so a folder left by an earlier run cannot stand in for one made now.
    const QString folder = DataHome() + "/kestrelwork/toolchains/" + wrappers;
    QDir(folder).removeRecursively();
    const ScopedVariable usePath("PATH", path);
    const ScopedVariable useDevkit("DEVKITGP2X", devkit);
    DialogAnswers answers;  // no warning: every folder got a name without a blank
    PressAutoConfig(page == 0 ? Form2->TabSheet1 : Form2->TabSheet2);
    QCOMPARE(answers.Unexpected(), QStringList());
    const QStringList texts = PageTexts(page);
    QCOMPARE((QStringList{texts[0], texts[4], texts[5]}), (QStringList{folder, folder + "/include", folder + "/lib"}));
    // The include and library entries are symbolic links to the real sysroot folders, whose paths
    // hold the blank.
    QCOMPARE(QFileInfo(folder + "/include").symLinkTarget(), real + "/sysroot/usr/include");
    QCOMPARE(QFileInfo(folder + "/lib").symLinkTarget(), real + "/sysroot/usr/lib");
    for (const QString& driver : drivers) {
        QProcess run;
        // Started directly, the wrapper must reach the fake and pass "two words" as one argument,
        // which the fake echoes as "[two words]".
        run.start(folder + "/" + driver, {"-x", "two words"});
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.readAllStandardOutput(), QByteArray("[-x][two words]\n"));
        // The wrapper's text names the real driver by its full path.
        QVERIFY(FileText(folder + "/" + driver).contains(real + "/bin/" + driver));
    }
}

void AutoConfigTest::blankFolderWithoutAnotherNameIsWarned()
{
    // Links in a data folder that holds a blank itself would not help.
    const QString dataHome = Fake("data home");
    // A data home whose own name holds a blank, so links made there would hold one too.
    QVERIFY(QDir().mkpath(dataHome));
    const ScopedVariable useData("XDG_DATA_HOME", dataHome);
    const ScopedVariable usePath("PATH", Fake("with blank/bin"));
    DialogAnswers answers;
    answers.PressOkOnMessageBox();
    PressAutoConfig(Form2->TabSheet1);
    QVERIFY(answers.AllAnswered());
    // The folders are filled as found, blanks and all, and the message lists them.
    QCOMPARE(Form2->Edit1->text(), Fake("with blank/bin"));
    QCOMPARE(Form2->Edit5->text(), Fake("with blank/sysroot/usr/include"));
    QCOMPARE(Form2->Edit6->text(), Fake("with blank/sysroot/usr/lib"));
    // No wrapper folder is made under that data home.
    QVERIFY(!QFileInfo::exists(dataHome + "/kestrelwork"));
    const QString text = answers.MessageBoxes().at(0).text;
    QVERIFY2(text.startsWith("AutoConfig Module filled in folders that hold a blank, and could give them no name "
                             "without one:\n- " + Fake("with blank/bin") + "\n- " + Fake("with blank/sysroot/usr/include") +
                             "\n- " + Fake("with blank/sysroot/usr/lib") + "\n\nThe build script passes folders "
                             "without quotes"),
             qPrintable(text));
    QVERIFY2(text.contains("a link in \"" + dataHome + "/kestrelwork/toolchains\""), qPrintable(text));
    QVERIFY2(text.contains("with XDG_DATA_HOME set to a folder whose name has no blank"), qPrintable(text));
}

void AutoConfigTest::prefixedToolchainGetsAWrapperFolder()
{
    // Both folders are removed so that numbering starts again from the plain name.
    const QString wrappers = DataHome() + "/kestrelwork/toolchains/arm-open2x-linux";
    QDir(wrappers).removeRecursively();
    QDir(wrappers + "-2").removeRecursively();
    const ScopedSystemFolderRoot useRoot(root_.path().toStdString());
    const QString older = Root("opt/open2x/gcc-4.0.2/bin");
    const QString newer = Root("opt/open2x/gcc-4.1.1-glibc-2.3.6/bin");

    // The older one first: it gets the folder named after its prefix.
    {
        DialogAnswers answers;
        ListSeen seen;
        // With PATH empty and DEVKITGP2X unset, only the two Open2x toolchains are listed, 4.1.1
        // first, so row 1 is the older 4.0.2.
        PickFromList(answers, seen, 1);
        PressAutoConfig(Form2->TabSheet2);
        QVERIFY(answers.AllAnswered());
    }
    QCOMPARE(Form2->Edit7->text(), wrappers);
    for (const char* driver : {"gcc", "g++"}) {
        const QString wrapper = wrappers + "/arm-linux-" + driver;
        // The wrappers themselves are 0755.
        QCOMPARE(std::filesystem::status(wrapper.toStdString()).permissions(), std::filesystem::perms(0755));
        // Everything is passed on, blanks and quotes kept, and so is the exit status.
        QProcess run;
        // A blank and a single quote in the arguments reach the fake unchanged, and the fake's
        // exit status 7 comes back through the wrapper.
        run.start(wrapper, {"-x", "two words", "it's"});
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.readAllStandardOutput(), QByteArray("[-x][two words][it's]\n"));
        QCOMPARE(run.exitCode(), 7);
        QVERIFY(FileText(wrapper).contains(older + "/arm-open2x-linux-" + driver));
    }

    // The newer one cannot have that folder: it wraps another toolchain,
    // whose settings may be saved. Pressing again for the older one reuses it.
    {
        DialogAnswers answers;
        ListSeen seen;
        // Two answers queued in order: row 0 (4.1.1) for the first press, and row 1 (4.0.2) for
        // the press inside afterwards.
        PickFromList(answers, seen, 0);
        PickFromList(answers, seen, 1);
        // Checked while the dialog is still shown: the newer toolchain got the "-2" folder and the
        // older one's wrapper is untouched. Then Edit11 is cleared and the older toolchain is
        // picked again.
        PressAutoConfig(Form2->TabSheet2, [&] {
            QCOMPARE(Form2->Edit7->text(), wrappers + "-2");
            QVERIFY(FileText(wrappers + "-2/arm-linux-g++").contains(newer + "/arm-open2x-linux-g++"));
            QVERIFY(FileText(wrappers + "/arm-linux-g++").contains(older + "/arm-open2x-linux-g++"));
            Form2->Edit11->clear();
            ClickAsTheUser(Form2->SpeedButton9);
        });
        QVERIFY(answers.AllAnswered());
    }
    QCOMPARE(Form2->Edit7->text(), wrappers);
    // A toolchain that names no folders leaves those edits alone.
    QCOMPARE(Form2->Edit11->text(), QString());
    // Exactly two folders: picking the older one again made no third.
    QCOMPARE(QDir(DataHome() + "/kestrelwork/toolchains").entryList({"arm-open2x-linux*"}, QDir::AllEntries),
             QStringList({"arm-open2x-linux", "arm-open2x-linux-2"}));
}

void AutoConfigTest::wrapperFolderThatCannotBeMadeIsReported()
{
    // A file where the data folder should be stops root as well.
    const QString blocked = Fake("blocked-data-home");
    QVERIFY(WriteScript(blocked, "not a folder\n"));
    const ScopedVariable useData("XDG_DATA_HOME", blocked);
    const ScopedVariable usePath("PATH", Fake("eabi/bin"));
    const QStringList before = PageTexts(1);
    DialogAnswers answers;
    ListSeen seen;
    // Only the EABI compiler is found, so row 0 is that compiler; it needs a wrapper folder, which
    // cannot be made.
    PickFromList(answers, seen, 0);
    answers.PressOkOnMessageBox();
    PressAutoConfig(Form2->TabSheet2);
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.MessageBoxes().size(), std::size_t{1});
    QCOMPARE(answers.MessageBoxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.MessageBoxes()[0].text,
             "Cannot create folder \"" + blocked + "/kestrelwork/toolchains/arm-linux-gnueabi\". Not a directory.");
    // A wrapper that could not be made fills nothing.
    QCOMPARE(PageTexts(1), before);
}

void AutoConfigTest::noneFoundSaysWhatWasSearchedAndHowToGetOne_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("told");
    // wrongarch answers but builds for ARM, so it is reported as found and not usable; the fixed
    // folders searched appear under the empty root.
    QTest::newRow("PC") << 0 << Fake("wrongarch/bin")
                        << QStringList{"found no C and C++ compiler for this computer",
                                       "g++ and gcc side by side in the folders on PATH, " + NoRoot("usr/local/bin") +
                                           ", " + NoRoot("usr/bin"),
                                       "Found, but not usable:\n- " + Fake("wrongarch/bin/g++") +
                                           ": builds programs for arm-linux-gnueabi, not for this computer",
                                       "sudo apt install g++"};
    // pc1 is on PATH but is no GP2X compiler; the message lists every name and place searched, and
    // how to install a toolchain.
    QTest::newRow("GP2X") << 1 << Fake("pc1/bin")
                          << QStringList{"found no cross compiler for the GP2X",
                                         "arm-linux-g++ and arm-linux-gcc in $DEVKITGP2X/bin, " +
                                             NoRoot("usr/local/devkitPro/devkitGP2X/bin") + ", " +
                                             NoRoot("opt/devkitGP2X/bin") + ", the folders on PATH",
                                         "arm-open2x-linux-g++ and arm-open2x-linux-gcc in " + NoRoot("opt/open2x/*/bin"),
                                         "arm-gp2x-linux-g++ and arm-gp2x-linux-gcc in " + NoRoot("gp2xsdk/Tools/bin"),
                                         "gp2x-g++ and gp2x-gcc in " + NoRoot("usr/local/gp2xdev/bin"),
                                         "arm-linux-gnueabi-g++ and arm-linux-gnueabi-gcc in the folders on PATH",
                                         "install devkitGP2X into /opt/devkitGP2X",
                                         "sudo apt install gcc-arm-linux-gnueabi g++-arm-linux-gnueabi"};
}

void AutoConfigTest::noneFoundSaysWhatWasSearchedAndHowToGetOne()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QStringList, told);
    const ScopedVariable usePath("PATH", path);
    const QStringList before = PageTexts(page);
    DialogAnswers answers;
    answers.PressOkOnMessageBox();
    PressAutoConfig(page == 0 ? Form2->TabSheet1 : Form2->TabSheet2);
    QVERIFY(answers.AllAnswered());
    const kw::test::MessageBoxSeen& box = answers.MessageBoxes().at(0);
    QCOMPARE(box.caption, QStringLiteral("Kestrelwork for GP2X"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY(box.plainText);
    for (const QString& text : told)
        QVERIFY2(box.text.contains(text), qPrintable(text + "\n--- not in ---\n" + box.text));
    // Nothing found, so nothing is filled.
    QCOMPARE(PageTexts(page), before);
}

void AutoConfigTest::survivesCandidatesThatHangOrCrash()
{
    // hang/bin is searched before crash/bin.
    const QString broken = Fake("hang/bin") + ":" + Fake("crash/bin");
    {
        const ScopedVariable usePath("PATH", broken);
        DialogAnswers answers;
        answers.PressOkOnMessageBox();
        QElapsedTimer clock;
        clock.start();
        PressAutoConfig(Form2->TabSheet1);
        // One time limit for the one that hangs, not a frozen dialog.
        QVERIFY(clock.elapsed() < ProbeTimeLimitMilliseconds + 5000);
        const QString text = answers.MessageBoxes().at(0).text;
        // Each broken candidate is reported by its path, the question asked and how it failed.
        QVERIFY2(text.contains(Fake("hang/bin/g++") + ": -dumpmachine did not answer within 3 seconds"), qPrintable(text));
        QVERIFY2(text.contains(Fake("crash/bin/g++") + ": -dumpmachine crashed"), qPrintable(text));
    }
    // Candidates after the broken ones are still asked; pc1, the only usable one, is taken without
    // a message.
    const ScopedVariable usePath("PATH", broken + ":" + Fake("pc1/bin"));
    DialogAnswers answers;
    PressAutoConfig(Form2->TabSheet1);
    QCOMPARE(answers.Unexpected(), QStringList());
    QCOMPARE(Form2->Edit1->text(), Fake("pc1/bin"));
}

void AutoConfigTest::filesThatMayNotRunAreNoCandidates()
{
    // A g++ and gcc that the user may read but not run: nothing is run, nothing offered.
    const QString folder = Fake("not-runnable/bin");
    QVERIFY(QDir().mkpath(folder));
    for (const char* driver : {"/g++", "/gcc"}) {
        // Owner read and write only, so nothing may run them.
        QVERIFY(WriteScript(folder + driver, "#!/bin/sh\necho x86_64-linux-gnu\n"));
        QVERIFY(QFile::setPermissions(folder + driver, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const ScopedVariable usePath("PATH", folder);
    DialogAnswers answers;
    answers.PressOkOnMessageBox();
    PressAutoConfig(Form2->TabSheet1);
    QVERIFY(answers.AllAnswered());
    const QString text = answers.MessageBoxes().at(0).text;
    // Never run, they are not listed as found but not usable either.
    QVERIFY2(text.contains("found no C and C++ compiler") && !text.contains("not usable"), qPrintable(text));
}

void AutoConfigTest::floodingCandidateIsEndedAndReported()
{
    const ScopedVariable usePath("PATH", Fake("flood/bin"));
    const bool reset = ResetPeakResidentSet();
    // After a reset the baseline is the resident set now; without one it is the peak so far, so
    // the growth is measured against the same kind of figure.
    const long before = StatusKiB(reset ? "VmRSS:" : "VmHWM:");
    QVERIFY(before > 0);
    DialogAnswers answers;
    answers.PressOkOnMessageBox();
    QElapsedTimer clock;
    clock.start();
    PressAutoConfig(Form2->TabSheet1);
    const qint64 elapsed = clock.elapsed();
    const long grown = StatusKiB("VmHWM:") - before;
    qInfo("a candidate that floods its answer: peak resident set %ld KiB above the start (%s), search %lld ms",
          grown, reset ? "peak reset first" : "peak of the whole run", static_cast<long long>(elapsed));
    // Less than 64 MiB (64 × 1024 KiB) of growth: the whole endless answer must not be held.
    QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));
    // Ended when its answer grew too long, not at the time limit.
    QVERIFY(elapsed < ProbeTimeLimitMilliseconds);
    const QString text = answers.MessageBoxes().at(0).text;
    // 64 KiB is the output limit that the message names.
    QVERIFY2(text.contains(Fake("flood/bin/g++") + ": -dumpmachine wrote more than 64 KiB in answer, and was ended"),
             qPrintable(text));
}

void AutoConfigTest::hangingCandidateLeavesTheDialogResponsive()
{
    const ScopedVariable usePath("PATH", Fake("hang/bin"));
    const QStringList before = PageTexts(0);
    DialogAnswers answers;
    answers.PressOkOnMessageBox();
    qint64 latest = -1;  // how late the latest of the timers below came
    // Counts the timers that found a search shown; all three must.
    int duringTheSearch = 0;
    QString typed;
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
        QElapsedTimer clock;
        // At 0.3, 1.2 and 2.4 seconds, all before the 3-second limit, so each fires while the
        // hanging candidate is still being waited for.
        for (const int at : {300, 1200, 2400}) {
            // Precise: a coarse timer may come 5 % late by design.
            QTimer::singleShot(at, Qt::PreciseTimer, Form2, [&, at] {
                // How late this timer came, in ms; the largest lateness is kept.
                latest = std::max(latest, clock.elapsed() - at);
                if (ShowsASearch())
                    ++duringTheSearch;
                // Typing at 1.2 s shows that the edits still take keys while the search runs.
                if (at == 1200) {
                    // The user types meanwhile.
                    Form2->Edit4->clear();
                    QTest::keyClicks(Form2->Edit4, QStringLiteral("-s"));
                    typed = Form2->Edit4->text();
                }
            });
        }
        clock.start();
        ClickAsTheUser(Form2->SpeedButton9);
        // The click returns only after the search, which by then is over.
        QVERIFY(ShowsNoSearch());
    });
    qInfo("a candidate that hangs: the latest timer during the search came %lld ms late",
          static_cast<long long>(latest));
    QCOMPARE(duringTheSearch, 3);
    // Every timer came less than 100 ms late: the dialog kept handling events throughout.
    QVERIFY2(latest >= 0 && latest < 100, qPrintable(QString::number(latest)));
    QCOMPARE(typed, QStringLiteral("-s"));
    QVERIFY(answers.AllAnswered());
    const QString text = answers.MessageBoxes().at(0).text;
    QVERIFY2(text.contains(Fake("hang/bin/g++") + ": -dumpmachine did not answer within 3 seconds"), qPrintable(text));
    // Only the first three edits are compared, because Edit4, at index 3, was typed into.
    QCOMPARE(PageTexts(0).mid(0, 3), before.mid(0, 3));
}

void AutoConfigTest::stopEndsTheSearchAndASecondPressStartsNone()
{
    QFile::remove(Fake("noted.log"));
    const ScopedVariable usePath("PATH", Fake("noted/bin"));
    const QStringList before = PageTexts(0);
    DialogAnswers answers;  // a stopped search tells nothing
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
        // Two searches in a row; each is stopped by a second press of the same button 500 ms in.
        for (int search = 1; search <= 2; ++search) {
            QElapsedTimer clock;
            qint64 stoppedAt = -1;
            bool searching = false;
            QTimer::singleShot(500, Form2, [&] {
                searching = ShowsASearch();
                stoppedAt = clock.elapsed();
                ClickAsTheUser(Form2->SpeedButton9);  // the second press
            });
            clock.start();
            ClickAsTheUser(Form2->SpeedButton9);
            // The time from the press until its search ended after the stop.
            const qint64 ended = clock.elapsed();
            QVERIFY(searching);
            QVERIFY(stoppedAt >= 0);
            qInfo("search %d stopped after %lld ms, ended %lld ms later", search, static_cast<long long>(stoppedAt),
                  static_cast<long long>(ended - stoppedAt));
            QVERIFY(ended < ProbeTimeLimitMilliseconds);
            QVERIFY(ShowsNoSearch());
            // The candidate was asked once a search: the second press started nothing.
            QCOMPARE(FileLines(Fake("noted.log")).size(), search);
        }
    });
    QCOMPARE(answers.Unexpected(), QStringList());
    // The first candidate started is the g++ on PATH, asked -dumpmachine.
    QCOMPARE(FileLines(Fake("noted.log")).value(0), Fake("noted/bin/g++") + " -dumpmachine");
    QCOMPARE(PageTexts(0), before);
}

void AutoConfigTest::closingTheDialogStopsTheSearch()
{
    QFile::remove(Fake("noted.log"));
    const ScopedVariable usePath("PATH", Fake("noted/bin"));
    const QStringList before = PageTexts(0);
    DialogAnswers answers;
    QElapsedTimer clock;
    qint64 closedAt = -1;
    qint64 ended = -1;
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
        // Closing the dialog 500 ms into the search ends the search; the click then returns before
        // the time limit.
        QTimer::singleShot(500, Form2, [&] {
            closedAt = clock.elapsed();
            Form2->close();
        });
        clock.start();
        ClickAsTheUser(Form2->SpeedButton9);
        ended = clock.elapsed();
    });
    QVERIFY(closedAt >= 0);
    QVERIFY(ended < ProbeTimeLimitMilliseconds);
    QVERIFY(ShowsNoSearch());
    QCOMPARE(answers.Unexpected(), QStringList());
    QCOMPARE(PageTexts(0), before);
}

void AutoConfigTest::showingTheDialogStartsNoProgram()
{
    QFile::remove(Fake("sdl.log"));
    QFile::remove(Fake("noted.log"));
    // Everything that the dialog might ask is at hand, and notes its calls.
    const ScopedVariable usePath("PATH", Fake("sdl") + ":" + Fake("noted/bin"));
    // Edit7 names the GP2X SDL folder, so its sdl-config is in reach too.
    Form2->Edit7->setText(Fake("sdl/gp2x"));
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [] {
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
        // Each page is shown for 200 ms; neither log may appear.
        QTest::qWait(200);
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet2);
        QTest::qWait(200);
    });
    QVERIFY(!QFileInfo::exists(Fake("sdl.log")));
    QVERIFY(!QFileInfo::exists(Fake("noted.log")));
}

void AutoConfigTest::findsTheRealCompilerOfThisMachine()
{
    // The real root and the usual PATH, so the search sees this machine's own compilers.
    const ScopedSystemFolderRoot realRoot("/");
    const ScopedVariable usePath("PATH", "/usr/local/bin:/usr/bin:/bin");
    QProcess gxx;
    gxx.start(QStringLiteral("g++"), {QStringLiteral("-dumpversion")});
    // g++ -dumpversion gives the version that the search's best result must report.
    if (!gxx.waitForFinished(10000) || gxx.exitCode() != 0)
        QSKIP("this machine has no g++");
    const QString version = QString::fromUtf8(gxx.readAllStandardOutput()).trimmed();
    TimedProgramRunner runner;
    // Searched directly, outside the dialog, so the whole result can be read.
    const ToolchainSearchResult result = SearchToolchains(ToolchainTarget::PC, runner);
    QVERIFY(!result.found.empty());
    QCOMPARE(QString::fromStdString(result.found.front().version), version);

    // Several may answer (a g++ in /usr/local/bin too); the best is first.
    DialogAnswers answers;
    ListSeen seen;
    // The list appears only when the result offers a choice; an answer queued without one would
    // stay unanswered and fail AllAnswered.
    if (OffersAChoice(result))
        PickFromList(answers, seen, 0);
    PressAutoConfig(Form2->TabSheet1);
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.Unexpected(), QStringList());
    QVERIFY(QFileInfo(Form2->Edit1->text() + "/g++").isExecutable());
    QVERIFY(QFileInfo(Form2->Edit1->text() + "/gcc").isExecutable());
    // The filled include and library folders must hold the C library's stdio.h and a libc.so or
    // libc.a.
    QVERIFY2(QFileInfo(Form2->Edit5->text() + "/stdio.h").exists(), qPrintable(Form2->Edit5->text()));
    QVERIFY2(QFileInfo::exists(Form2->Edit6->text() + "/libc.so") || QFileInfo::exists(Form2->Edit6->text() + "/libc.a"),
             qPrintable(Form2->Edit6->text()));
    // The dialog fills the folder of that same best result.
    QCOMPARE(QString::fromStdString(result.found.front().folder.string()), Form2->Edit1->text());
}

void AutoConfigTest::presetBoxesFitTheirGroupBox()
{
    QSet<QString> names;
    for (TCheckBox* box : {Form2->CheckBox1, Form2->CheckBox2, Form2->CheckBox3, Form2->CheckBox4, Form2->CheckBox5,
                           Form2->CheckBox6, Form2->CheckBox7}) {
        const QString name = box->objectName();
        // Each box lies within 409 by 89 pixels of its parent's origin, starts below a caption
        // line's height, and is wide enough for its own text.
        QVERIFY2(QRect(0, 0, 409, 89).contains(box->geometry()), qPrintable(name));
        QVERIFY2(box->geometry().top() >= box->fontMetrics().height(), qPrintable(name));  // below the caption
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(name));
        // 11-pixel text, a non-empty accessible name, and no overlap with any sibling box.
        QCOMPARE(box->font().pixelSize(), 11);
        QVERIFY(!box->accessibleName().isEmpty());
        names << box->accessibleName();
        for (TCheckBox* other : box->parentWidget()->findChildren<TCheckBox*>()) {
            QVERIFY2(other == box || !other->geometry().intersects(box->geometry()), qPrintable(name));
        }
    }
    // Seven boxes with seven distinct names; CheckBox1 sits in the PC switch group and CheckBox5
    // in the GP2X one.
    QCOMPARE(names.size(), 7);
    QCOMPARE(Form2->CheckBox1->parentWidget(), Form2->GroupBox1);
    QCOMPARE(Form2->CheckBox5->parentWidget(), Form2->GroupBox2);
}

void AutoConfigTest::presetBoxEditsTheSwitchesInPlace_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ticked");
    // Ticking appends the box's switches after a single blank. An empty edit gets them alone, and
    // a typed trailing blank is not doubled. CheckBox5 adds "-O2 -mcpu=arm920t" as a pair.
    QTest::newRow("warnings, empty") << "CheckBox1" << "" << "-Wall -Wextra";
    QTest::newRow("optimise") << "CheckBox2" << "-g" << "-g -O2";
    QTest::newRow("debug information") << "CheckBox3" << "-O3 -DNAME=x" << "-O3 -DNAME=x -g";
    QTest::newRow("ARM920T") << "CheckBox5" << "-static" << "-static -O2 -mcpu=arm920t";
    QTest::newRow("static, after a blank") << "CheckBox6" << "-O2 " << "-O2 -static";
}

void AutoConfigTest::presetBoxEditsTheSwitchesInPlace()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, ticked);
    auto* check = Form2->findChild<TCheckBox*>(box);
    // The group box the check box sits in decides the edit and the registry value.
    const bool pc = check->parentWidget() == Form2->GroupBox1;
    TEdit* edit = pc ? Form2->Edit2 : Form2->Edit8;
    const char* value = pc ? "PCCSwitches" : "GP2XCSwitches";
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(pc ? Form2->TabSheet1 : Form2->TabSheet2);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QVERIFY(!check->isChecked());
        ClickCheckBox(check);
        QVERIFY(check->isChecked());
        QCOMPARE(edit->text(), ticked);
        // What the edit shows is what "Save Config" stores.
        ClickAsTheUser(Form2->SpeedButton10);
        // Stored as a string with its terminating NUL.
        QCOMPARE(registry_.Value(ProductKey, value)->data, ticked.toStdString() + '\0');
        ClickCheckBox(check);
        QVERIFY(!check->isChecked());
        // Unticking takes the switches out again and leaves the typed text trimmed: "-O2 " comes
        // back as "-O2".
        QCOMPARE(edit->text(), typed.trimmed());
    });
}

void AutoConfigTest::typedSwitchesTickTheirBoxes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ticked");
    // A box is ticked only when its switches stand as whole words in its own order. "-O2x" and
    // "-g3" tick nothing, "-Wextra -Wall" does not tick CheckBox1, and a double blank between
    // words does not matter.
    QTest::newRow("PC, two") << "Edit2" << "-O2 -Wall -Wextra -DX" << QStringList{"CheckBox1", "CheckBox2"};
    QTest::newRow("PC, a part is not enough") << "Edit2" << "-Wall -O2x -g3" << QStringList{};
    QTest::newRow("PC, words in another order") << "Edit2" << "-Wextra -Wall -g" << QStringList{"CheckBox3"};
    QTest::newRow("GP2X, both") << "Edit8" << "-static  -O2 -mcpu=arm920t" << QStringList{"CheckBox5", "CheckBox6"};
    // -O2 alone does not tick CheckBox5, which needs -mcpu=arm920t after it.
    QTest::newRow("GP2X, -O2 alone") << "Edit8" << "-O2" << QStringList{};
}

void AutoConfigTest::typedSwitchesTickTheirBoxes()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QStringList, ticked);
    // Sorted, so the comparison does not depend on the order findChildren gives.
    const auto tickedNow = [] {
        QStringList names;
        for (TCheckBox* box : Form2->findChildren<TCheckBox*>()) {
            if (box->isChecked())
                names << box->objectName();
        }
        names.sort();
        return names;
    };
    // Typed by hand, key by key...
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        // Both switch edits are emptied, so no box is left ticked by text from an earlier case.
        Form2->Edit2->clear();
        Form2->Edit8->clear();
        auto* field = Form2->findChild<TEdit*>(edit);
        Form2->PageControl1->setCurrentWidget(field->parentWidget());
        QTest::keyClicks(field, typed);
        QCOMPARE(tickedNow(), ticked);
    });
    // ...or stored earlier and filled in when the dialog is made.
    MemoryRegistry registry;
    // A registry of its own holds the typed text as a NUL-terminated string, read when the new
    // dialog's create handler runs.
    registry.PutValue(ProductKey, edit == "Edit2" ? "PCCSwitches" : "GP2XCSwitches", REG_SZ_TYPE,
                      typed.toStdString() + '\0');
    const ScopedOverride<RegistryBackend> useIt(registry);
    TForm2 dialog;
    dialog.RunCreateHandler();
    QStringList names;
    for (TCheckBox* box : dialog.findChildren<TCheckBox*>()) {
        if (box->isChecked())
            names << box->objectName();
    }
    names.sort();
    QCOMPARE(names, ticked);
}

void AutoConfigTest::sdlIsAskedOnlyWhenItsBoxIsTicked()
{
    QFile::remove(Fake("sdl.log"));
    // Without SDL a ticked box says so and unticks.
    {
        // PATH is still the empty folder from init here, so no SDL program can be found.
        DialogAnswers answers;
        answers.PressOkOnMessageBox();
        WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [] {
            Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
            Form2->Edit2->setText(QStringLiteral("-O2"));
            QVERIFY(Form2->CheckBox4->isVisible());
            ClickCheckBox(Form2->CheckBox4);
            // Unticked again, with the edit unchanged and a message shown.
            QVERIFY(!Form2->CheckBox4->isChecked());
            QCOMPARE(Form2->Edit2->text(), QStringLiteral("-O2"));
        });
        QVERIFY(answers.AllAnswered());
        QVERIFY2(answers.MessageBoxes().at(0).text.startsWith("SDL 2 did not answer"),
                 qPrintable(answers.MessageBoxes().at(0).text));
    }
    // With it, each box asks its SDL once, when it is first ticked.
    const ScopedVariable usePath("PATH", Fake("sdl"));
    DialogAnswers answers;
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
        Form2->Edit2->setText(QStringLiteral("-O2"));
        Form2->Edit7->setText(Fake("sdl/gp2x"));
        Form2->Edit11->clear();
        // Setting the texts and showing the page started no SDL program.
        QVERIFY(!QFileInfo::exists(Fake("sdl.log")));
        ClickCheckBox(Form2->CheckBox4);
        QVERIFY(Form2->CheckBox4->isChecked());
        // The two lines of sdl2-config are joined after the typed switches, and also shown as the
        // box's tool tip.
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("-O2 -I/usr/include/SDL2 -D_REENTRANT -lSDL2"));
        QCOMPARE(Form2->CheckBox4->toolTip(), QStringLiteral("-I/usr/include/SDL2 -D_REENTRANT -lSDL2"));
        ClickCheckBox(Form2->CheckBox4);
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("-O2"));
        ClickCheckBox(Form2->CheckBox4);
        // The third tick reused the first answer: sdl2-config was run once only.
        QCOMPARE(FileLines(Fake("sdl.log")), QStringList{Fake("sdl/sdl2-config")});
        // The GP2X toolchain's own sdl-config, in its compiler folder.
        Form2->PageControl1->setCurrentWidget(Form2->TabSheet2);
        Form2->Edit8->clear();
        // CheckBox7 asks the sdl-config in the GP2X compiler folder named in Edit7, which adds a
        // second line to the log.
        ClickCheckBox(Form2->CheckBox7);
        QCOMPARE(Form2->Edit8->text(), QStringLiteral("-I/sdl/include/SDL -D_GNU_SOURCE=1 -L/sdl/lib -lSDL"));
        QCOMPARE(FileLines(Fake("sdl.log")), (QStringList{Fake("sdl/sdl2-config"), Fake("sdl/gp2x/sdl-config")}));
    });
    QCOMPARE(answers.Unexpected(), QStringList());
}

KW_WINDOW_TEST_MAIN(AutoConfigTest)

#include "AutoConfigTest.moc"
