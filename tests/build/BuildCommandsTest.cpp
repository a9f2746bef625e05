// Compile and Compile and Run through the real main window: the log panel
// after each press, the save step, the script they write and start, every
// failing step, and the main job for real with the machine's own g++.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/support/RecordingProcessStarter.h"
#include "platform/qt/Application.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kw;
using kw::test::ToQString;
using kw::test::DialogAnswers;
using kw::test::ReadFileBytes;
using kw::test::TempFolder;
using kw::test::WriteFileBytes;

namespace {

const QString Saving = QStringLiteral("[+] Saving project");
const QString Compiling = QStringLiteral("[+] Compiling project");
const QString SeeLog = QStringLiteral("[?] See log window to get more info");

// The lines a press appended to the log panel.
QStringList LinesAfter(int before)
{
    // Memo1's lines from index `before` on; QStringList::mid at or past the end gives an empty
    // list, so a press that adds nothing compares equal to an empty expected list.
    return Form1->Memo1->Lines().mid(before);
}

} // namespace

// Every slot drives the one main window, Form1, which is created once in initTestCase, so each
// test measures the log and the recorded starts from counts it takes just before its own press.
class BuildCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pressLogsWritesAndStarts_data();
    void pressLogsWritesAndStarts();
    void saveStepIsOfferedEveryTimeAndNeverChangesTheSource();
    void failingSteps_data();
    void failingSteps();
    void unusableSourceNameStopsBeforeTheScript();
    void mainJobForReal();

private:
    void OpenInEditor(const std::filesystem::path& file);

    // The in-memory registry that useRegistry_ points the program at; it is declared before the
    // override, so it is destroyed after it.
    MemoryRegistry registry_;
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    // Records each start the program asks for, instead of running it; useStarter_ routes starting
    // here, and mainJobForReal drops that route for one press and then puts it back.
    RecordingProcessStarter starter_;
    std::unique_ptr<ScopedOverride<ProcessStarter>> useStarter_;
    // A new folder for every test; init replaces it, which destroys the previous one.
    std::unique_ptr<TempFolder> folder_;
};

void BuildCommandsTest::initTestCase()
{
    // Both overrides go in before StartAsTheProgramDoes, so the program's startup already reads
    // and starts through them.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    useStarter_ = std::make_unique<ScopedOverride<ProcessStarter>>(starter_);
    test::StartAsTheProgramDoes();
    Form1->Show();
}

void BuildCommandsTest::init()
{
    // A fresh folder as the working directory keeps files and scripts from earlier tests out of
    // this one.
    folder_ = std::make_unique<TempFolder>();
    std::filesystem::current_path(folder_->Path());
    // The settings are reset and then filled with different paths and switches for PC and GP2X;
    // none of them has to exist, because the recording starter only notes the command.
    ToolchainSettings = TToolchainSettings{};
    ToolchainSettings.PCCompiler = "C:\\pcgcc\\bin";
    ToolchainSettings.PCInclude = "C:\\pcgcc\\include";
    ToolchainSettings.PCLib = "C:\\pcgcc\\lib";
    ToolchainSettings.PCCSwitches = "-O2";
    ToolchainSettings.GP2XCompiler = "C:\\armgcc\\bin";
    ToolchainSettings.GP2XInclude = "C:\\armgcc\\include";
    ToolchainSettings.GP2XLib = "C:\\armgcc\\lib";
    ToolchainSettings.GP2XCSwitches = "-O3";
    // Puts both combo boxes back to their first entry, so a target chosen by an earlier test does
    // not carry over; index 0 is the PC and index 1 the GP2X in the rows below.
    Form1->ComboBox1->setCurrentIndex(0);
    Form1->ComboBox2->setCurrentIndex(0);
}

void BuildCommandsTest::OpenInEditor(const std::filesystem::path& file)
{
    // The build compiles CurrentSourcePath, so this confirms the editor really holds the file
    // before any press.
    test::OpenInEditor(file);
    QCOMPARE(QString::fromStdString(CurrentSourcePath()), ToQString(file));
}

void BuildCommandsTest::pressLogsWritesAndStarts_data()
{
    // Each row gives which button is pressed, the target index, the lines the press must append to
    // the log, and the number of newline characters expected in Batch.bat.
    QTest::addColumn<bool>("andRun");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("scriptLines");
    QTest::newRow("Compile, PC") << false << 0 << QStringList{Saving, Compiling, SeeLog} << 3;
    QTest::newRow("Compile and Run, PC") << true << 0 << QStringList{Saving, Compiling, SeeLog, SeeLog} << 4;
    QTest::newRow("Compile, GP2X") << false << 1 << QStringList{Saving, Compiling, SeeLog} << 3;
    // Running on GP2X adds a second SeeLog line but no script line, so the script keeps 3 lines;
    // running on the PC adds one, giving 4.
    QTest::newRow("Compile and Run, GP2X") << true << 1 << QStringList{Saving, Compiling, SeeLog, SeeLog} << 3;
}

void BuildCommandsTest::pressLogsWritesAndStarts()
{
    QFETCH(bool, andRun);
    QFETCH(int, target);
    QFETCH(QStringList, log);
    QFETCH(int, scriptLines);
    WriteFileBytes(*folder_ / "hello.cpp", "int main() {}\n");
    OpenInEditor(*folder_ / "hello.cpp");
    Form1->ComboBox1->setCurrentIndex(target);

    // The log and the starter's record keep growing across tests, so the counts taken here limit
    // every check to what this one press adds.
    const int before = static_cast<int>(Form1->Memo1->Lines().size());
    const std::size_t starts = starter_.Calls().size();
    DialogAnswers answers;
    // AllAnswered below fails unless each queued answer was used, so it also proves that the save
    // dialog did appear.
    answers.CancelFileDialog();  // the save step, declined: the build goes on
    (andRun ? Form1->SpeedButton9 : Form1->SpeedButton8)->click();
    QVERIFY(answers.AllAnswered());
    QCOMPARE(LinesAfter(before), log);

    const std::string script = ReadFileBytes(*folder_ / "Batch.bat");
    // Counting '\n' counts the script's lines: three commands, each ending in a line break, give
    // 3.
    QCOMPARE(static_cast<int>(std::count(script.begin(), script.end(), '\n')), scriptLines);
    const std::string source = (*folder_ / "hello.cpp").string();
    // The source path must appear inside double quotes, so a path with spaces stays one argument.
    QVERIFY(script.find("\"" + source + "\"") != std::string::npos);
    QCOMPARE(starter_.Calls().size(), starts + 1);
    // Exactly one new start, for "batch.bat" in lower case and with the second value shown,
    // compared field by field with the recorded Call.
    QCOMPARE(starter_.Calls().back(), (RecordingProcessStarter::Call{"batch.bat", 5}));
}

void BuildCommandsTest::saveStepIsOfferedEveryTimeAndNeverChangesTheSource()
{
    WriteFileBytes(*folder_ / "a.c", "int a;\n");
    OpenInEditor(*folder_ / "a.c");
    const auto other = *folder_ / "sub";
    std::filesystem::create_directory(other);

    // Two presses: the save dialog must appear again on the second one, even though a name was
    // typed on the first.
    for (int press = 0; press < 2; ++press) {
        DialogAnswers answers;
        answers.TypeFileName(ToQString(other / "b.c"));
        Form1->SpeedButton8->click();
        QVERIFY(answers.AllAnswered());
    }
    // The saved copy holds the editor's text; the script compiles a.c, and
    // lands in the folder of the file just saved.
    QCOMPARE(ReadFileBytes(other / "b.c"), std::string("int a;\r\n"));
    // After the save the editor must still be in plain-text mode.
    QVERIFY(Form1->RichEdit1->PlainText);
    // The script is read from sub, the folder of the copy that was just saved.
    const std::string script = ReadFileBytes(other / "Batch.bat");
    QVERIFY(script.find("\"" + (*folder_ / "a.c").string() + "\"") != std::string::npos);
    // The saved copy's name must not reach the script, which still compiles the editor's own
    // source.
    QVERIFY(script.find("b.c") == std::string::npos);
    QCOMPARE(QString::fromStdString(CurrentSourcePath()), ToQString(*folder_ / "a.c"));
}

void BuildCommandsTest::failingSteps_data()
{
    QTest::addColumn<bool>("andRun");
    // obstacle picks which step is broken: "save" types a name in a folder that does not exist,
    // "folder" puts a directory where Batch.bat goes, and "full" makes Batch.bat a link to
    // /dev/full.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("log");
    const QString denied = QStringLiteral("File access denied.");
    // When the save fails, the log stops right after Saving; the message is left empty here
    // because failingSteps builds it from the path.
    QTest::newRow("Compile, save fails") << false << "save" << "" << QStringList{Saving};
    QTest::newRow("Compile and Run, save fails") << true << "save" << "" << QStringList{Saving};
    QTest::newRow("Compile, script denied") << false << "folder" << denied << QStringList{Saving, Compiling};
    // When the script cannot be written, Compile and Run still appends one SeeLog line, while
    // Compile alone stops at Compiling.
    QTest::newRow("Compile and Run, script denied") << true << "folder" << denied << QStringList{Saving, Compiling, SeeLog};
#ifndef _WIN32
    // Windows has no full device to point the script at.
    const QString full = QStringLiteral("I/O error 112.");
    // The expected message for writing the script onto a device that is always full.
    QTest::newRow("Compile, disk full") << false << "full" << full << QStringList{Saving, Compiling};
    QTest::newRow("Compile and Run, disk full") << true << "full" << full << QStringList{Saving, Compiling, SeeLog};
#endif
}

void BuildCommandsTest::failingSteps()
{
    QFETCH(bool, andRun);
    QFETCH(QString, obstacle);
    QFETCH(QString, message);
    QFETCH(QStringList, log);
    WriteFileBytes(*folder_ / "hello.cpp", "int main() {}\n");
    OpenInEditor(*folder_ / "hello.cpp");
    DialogAnswers answers;
    if (obstacle == QLatin1String("save")) {
        // The folder to save in does not exist.
        const auto target = *folder_ / "missing" / "b.c";
        answers.TypeFileName(ToQString(target));
#ifdef _WIN32
        // The platform's own code for a missing folder, which ErrorReportEnd turns into the end of
        // the expected message.
        const int missingFolder = ERROR_PATH_NOT_FOUND;
#else
        const int missingFolder = ENOENT;
#endif
        // Replaces the empty message from the data row with the full text, which depends on the
        // path and the error code.
        message = QStringLiteral("Cannot create file \"%1\". %2").arg(ToQString(target), test::ErrorReportEnd(missingFolder));
    } else {
        answers.CancelFileDialog();
        // A directory named Batch.bat cannot be opened as a file, so writing the script fails.
        if (obstacle == QLatin1String("folder"))
            std::filesystem::create_directory(*folder_ / "Batch.bat");
        else
            std::filesystem::create_symlink("/dev/full", *folder_ / "Batch.bat");
    }
    // Queued after the file-dialog answer, this answers the single error box that the failing step
    // shows.
    answers.PressOkOnMessageBox();

    const int before = static_cast<int>(Form1->Memo1->Lines().size());
    const std::size_t starts = starter_.Calls().size();
    (andRun ? Form1->SpeedButton9 : Form1->SpeedButton8)->click();
    QVERIFY(answers.AllAnswered());
    // Only the first message box is checked, against the expected text.
    QCOMPARE(answers.MessageBoxes().at(0).text, message);
    QCOMPARE(LinesAfter(before), log);
    // The start count does not change: a failing step stops the build before anything is started.
    QCOMPARE(starter_.Calls().size(), starts);  // nothing started
}

void BuildCommandsTest::unusableSourceNameStopsBeforeTheScript()
{
#ifdef _WIN32
    // QSKIP ends the test here on Windows.
    QSKIP("Windows allows no line break in a file name");
#endif
    // A line break in the name would split the script's compile line in two.
    const auto odd = *folder_ / "two\nlines.c";
    WriteFileBytes(odd, "int x;\n");
    OpenInEditor(odd);
    // Batch.bat is first given known content, so the final comparison proves the script was
    // neither rewritten nor emptied.
    WriteFileBytes(*folder_ / "Batch.bat", "earlier\r\n");
    DialogAnswers answers;
    answers.CancelFileDialog();
    answers.PressOkOnMessageBox();
    const int before = static_cast<int>(Form1->Memo1->Lines().size());
    const std::size_t starts = starter_.Calls().size();
    Form1->SpeedButton8->click();
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.MessageBoxes().at(0).text,
             QStringLiteral("The source file name cannot be used in a build script: %1.").arg(ToQString(odd)));
    // The log gets as far as Compiling before the name is refused.
    QCOMPARE(LinesAfter(before), (QStringList{Saving, Compiling}));
    QCOMPARE(ReadFileBytes(*folder_ / "Batch.bat"), std::string("earlier\r\n"));
    QCOMPARE(starter_.Calls().size(), starts);
}

#ifdef _WIN32
// The program writes the script and WinExec starts it in the system's own
// command interpreter, whose compile line runs a probe in place of g++.
void BuildCommandsTest::mainJobForReal()
{
    // The probe is copied in as g++.exe, and PCCompiler points at its folder, so the script's
    // compile line runs the probe.
    const auto bin = *folder_ / "bin";
    std::filesystem::create_directory(bin);
    const std::filesystem::path tests = QCoreApplication::applicationDirPath().toStdString();
    std::filesystem::copy_file(tests / "kw_argument_probe.exe", bin / "g++.exe");
    // Settings are reset and only PCCompiler is set; the include and lib entries keep their
    // defaults.
    ToolchainSettings = TToolchainSettings{};
    ToolchainSettings.PCCompiler = bin.string();
    const auto source = *folder_ / "hello.cpp";
    WriteFileBytes(source, "int main() {}\n");
    OpenInEditor(source);
    // The program has no console; the test gives its own up, so that the
    // script gets a new one as it does when the program starts it.
    ::FreeConsole();
    {
        // Pressing with the system's starter actually starts the script; the recording starter
        // goes back in after the click, so later tests record again.
        useStarter_.reset();  // the system's own starter from here
        DialogAnswers answers;
        answers.CancelFileDialog();
        Form1->SpeedButton8->click();
        QVERIFY(answers.AllAnswered());
        useStarter_ = std::make_unique<ScopedOverride<ProcessStarter>>(starter_);
    }
    // The probe writes how it was started: the process that started it, its
    // console, then its arguments.
    const auto report = bin / "g++.exe.args";
    // qWaitFor keeps handling events while it polls, for up to 60 s, until the probe's report
    // exists.
    QVERIFY2(QTest::qWaitFor([&] { return std::filesystem::exists(report); }, 60000), "the compile line did not run");
    QStringList lines = QString::fromStdString(ReadFileBytes(report)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 4);
    // The output name is the source path with .exe added, written directly after -o.
    QCOMPARE(lines[2], QStringLiteral("-o%1.exe").arg(ToQString(source)));
    QCOMPARE(lines[3], ToQString(source));
    QCOMPARE(lines[1], QStringLiteral("console window"));

    // The interpreter waits at the script's pause: it is cmd.exe, and the
    // test ends it.
    const HANDLE interpreter = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                             static_cast<DWORD>(lines[0].toULong()));
    QVERIFY(interpreter);
    char image[MAX_PATH];
    // size goes in as the buffer's capacity and comes back as the number of characters written,
    // which sets the QString's length.
    DWORD size = sizeof image;
    const bool named = ::QueryFullProcessImageNameA(interpreter, 0, image, &size);
    ::TerminateProcess(interpreter, 0);
    ::CloseHandle(interpreter);
    QVERIFY(named);
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(image, int(size))).fileName().toLower(), QStringLiteral("cmd.exe"));
}
#else
void BuildCommandsTest::mainJobForReal()
{
    // The interpreter beside the test binary runs Batch.bat in place of the system's own.
    const QString interpreter = QCoreApplication::applicationDirPath() + QStringLiteral("/kestrelwork-cmd");
    QVERIFY(QFile::exists(interpreter));
    ToolchainSettings = TToolchainSettings{};
    ToolchainSettings.PCCompiler = "/usr/bin";
    ToolchainSettings.PCInclude = "/usr/include";
    ToolchainSettings.PCLib = "/usr/lib";
    // Runs the written script in the test folder with input from the null device and with stdout
    // and stderr merged; it returns an empty string if the script does not finish within 120 s.
    auto runScript = [&] {
        QProcess cmd;
        cmd.setWorkingDirectory(ToQString(folder_->Path()));
        cmd.setStandardInputFile(QProcess::nullDevice());
        cmd.setProcessChannelMode(QProcess::MergedChannels);
        cmd.start(interpreter, {QStringLiteral("Batch.bat")});
        if (!cmd.waitForFinished(120000))
            return QString();
        return QString::fromLocal8Bit(cmd.readAll());
    };

    const auto source = *folder_ / "hello.cpp";
    WriteFileBytes(source, "#include <cstdio>\nint main() { std::puts(\"Hello from the GP2X desk\"); }\n");
    OpenInEditor(source);
    {
        DialogAnswers answers;
        answers.CancelFileDialog();
        Form1->SpeedButton9->click();
        QVERIFY(answers.AllAnswered());
    }
    // The program only asked for the start, which the recording starter kept; runScript then runs
    // the script itself.
    QCOMPARE(starter_.Calls().back().commandLine, std::string("batch.bat"));
    QString console = runScript();
    // The build leaves hello.cpp.exe next to the source; on failure the console text is printed.
    QVERIFY2(std::filesystem::exists(folder_->Path() / "hello.cpp.exe"), qPrintable(console));
    QVERIFY2(console.contains(QStringLiteral("Hello from the GP2X desk")), qPrintable(console));
    QVERIFY(console.contains(QStringLiteral("Press any key to continue . . . ")));

    // A broken source: the compiler's complaint shows, and the program left
    // by the earlier build still runs.
    DialogAnswers answers;
    // Saving under the source's own name writes the broken text below over hello.cpp, so the next
    // build compiles it.
    answers.TypeFileName(ToQString(source));
    Form1->RichEdit1->setPlainText(QStringLiteral("int main() { this is not C++ }\n"));
    Form1->SpeedButton9->click();
    QVERIFY(answers.AllAnswered());
    console = runScript();
    QVERIFY2(console.contains(QStringLiteral("error")), qPrintable(console));
    // The failed compile leaves the earlier hello.cpp.exe in place, and the script still runs it.
    QVERIFY2(console.contains(QStringLiteral("Hello from the GP2X desk")), qPrintable(console));
}

#endif

KW_WINDOW_TEST_MAIN(BuildCommandsTest)

#include "BuildCommandsTest.moc"
