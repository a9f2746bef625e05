// A MinGW-w64 where its installers put it, under "C:\Program Files": the
// script passes every folder unquoted, so "AutoConfig Module" fills in the
// folders' short names, and a build through them reaches the compiler with an
// include and a library folder in which it finds what lies there.

#include "app/MainWindow.h"
#include "platform/core/ProcessStart.h"
#include "platform/qt/TimedProgramRunner.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainPickDialog.h"
#include "settings/ToolchainSearch.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/RecordingProcessStarter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include <windows.h>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// The long form of a folder's name, to compare a short name with it.
std::string LongName(const std::string& folder)
{
    // GetLongPathNameA returns 0 on failure, or the size it needs when the buffer is too small;
    // both cases give an empty string.
    char buffer[MAX_PATH];
    const DWORD length = ::GetLongPathNameA(folder.c_str(), buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

bool SameFolder(const std::string& shown, const fs::path& real)
{
    // An empty name never matches. Otherwise the name is expanded to its long form, for example
    // one containing "~1", and compared without regard to case, as Windows names are.
    return !shown.empty() && lstrcmpiA(LongName(shown).c_str(), real.string().c_str()) == 0;
}

} // namespace

class AutoConfigWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mingwUnderProgramFilesIsFilledInWithoutBlanks();
};

void AutoConfigWindowsTest::initTestCase()
{
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void AutoConfigWindowsTest::mingwUnderProgramFilesIsFilledInWithoutBlanks()
{
    // If SystemDrive is unset, the drive falls back to "C:".
    const char* drive = std::getenv("SystemDrive");
    const fs::path root = fs::path(std::string(drive ? drive : "C:") + "\\") / "Program Files" / "mingw-w64" /
                          "x86_64-12.2.0-release-posix-seh-rt_v10" / "mingw64";
    // create_directories also makes the intermediate folders, including lib, where the library
    // stubs go below.
    for (const char* folder : {"bin", "include", "lib\\gcc\\x86_64-w64-mingw32\\12.2.0"})
        fs::create_directories(root / folder);
    // The fake compiler from the test binary's folder is copied in as g++ and gcc;
    // overwrite_existing lets a rerun replace earlier copies.
    const fs::path fake = fs::path(QCoreApplication::applicationDirPath().toStdWString()) / "kw_fake_mingw.exe";
    for (const char* name : {"g++.exe", "gcc.exe"})
        fs::copy_file(fake, root / "bin" / name, fs::copy_options::overwrite_existing);
    test::WriteFileBytes(root / "include" / "kwblank.h", "#define KW_BLANK 1\n");
    test::WriteFileBytes(root / "lib" / "libkwblank.a", "!<arch>\n");
    // These stubs in include and lib are the files the fake compiler reports finding once the
    // build runs.
    test::WriteFileBytes(root / "lib" / "libmingw32.a", "!<arch>\n");

    {
        TimedProgramRunner runner;
        // This runs the program's own PC search. The result only decides whether a pick dialog
        // will appear, so its answer is registered only then, and AllAnswered holds in both cases.
        const ToolchainSearchResult expected = SearchToolchains(ToolchainTarget::PC, runner);
        QVERIFY(!expected.found.empty());
        test::DialogAnswers answers;
        if (OffersAChoice(expected)) {
            // This selects the row in which any column contains the fake's version text, then
            // presses OK the way a user would.
            answers.HandleWindowOf<ToolchainPickDialog>([](ToolchainPickDialog* list) {
                // Our fake, wherever the list puts it among what else the machine has.
                for (int row = 0; row < list->List->topLevelItemCount(); ++row) {
                    QTreeWidgetItem* entry = list->List->topLevelItem(row);
                    for (int column = 0; column < list->List->columnCount(); ++column) {
                        if (entry->text(column).contains(QStringLiteral("x86_64-12.2.0")))
                            list->List->setCurrentItem(entry);
                    }
                }
                test::ClickAsTheUser(list->Buttons->button(QDialogButtonBox::Ok));
            });
        }
        // The options window is opened through its menu action, and the two buttons are clicked on
        // the first page; the checks after it show what they stored.
        test::WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [] {
            Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
            test::ClickAsTheUser(Form2->SpeedButton9);
            test::ClickAsTheUser(Form2->SpeedButton10);
        });
        QVERIFY(answers.AllAnswered());
        QCOMPARE(answers.MessageBoxes().size(), std::size_t{0});
    }

    // No stored folder may contain a blank; the failing folder is given as the message.
    for (const std::string* folder : {&ToolchainSettings.PCCompiler, &ToolchainSettings.PCInclude, &ToolchainSettings.PCLib})
        QVERIFY2(folder->find(' ') == std::string::npos, folder->c_str());
    // Each stored short name must expand to the very folder that was created.
    QVERIFY2(SameFolder(ToolchainSettings.PCCompiler, root / "bin"), ToolchainSettings.PCCompiler.c_str());
    QVERIFY2(SameFolder(ToolchainSettings.PCInclude, root / "include"), ToolchainSettings.PCInclude.c_str());
    QVERIFY2(SameFolder(ToolchainSettings.PCLib, root / "lib"), ToolchainSettings.PCLib.c_str());

    // Compile, and the script run as cmd.exe runs it.
    RecordingProcessStarter starter;
    const ScopedOverride<ProcessStarter> useStarter(starter);
    test::TempFolder here;
    // The build writes Batch.bat into the current directory, which is where cmd is started below.
    fs::current_path(here.Path());
    const fs::path source = here / "hello.cpp";
    test::WriteFileBytes(source, "#include <kwblank.h>\r\nint main() { return 0; }\r\n");
    test::OpenInEditor(source);
    Form1->ComboBox1->setCurrentIndex(0);
    Form1->ComboBox2->setCurrentIndex(0);
    {
        test::DialogAnswers saving;
        saving.CancelFileDialog();
        Form1->SpeedButton8->click();
        QVERIFY(saving.AllAnswered());
    }
    QProcess cmd;
    cmd.setWorkingDirectory(test::ToQString(here.Path()));
    cmd.setStandardInputFile(QProcess::nullDevice());
    cmd.setProcessChannelMode(QProcess::MergedChannels);
    // This runs the script exactly as cmd.exe runs it, with no input, and merges the output so the
    // console text can serve as the failure message.
    cmd.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("Batch.bat")});
    QVERIFY(cmd.waitForFinished(60000));
    const QString console = QString::fromLocal8Bit(cmd.readAll());
    // The fake's output file, next to the source, records where it found the header and the
    // library.
    const std::string built = test::ReadFileBytes(source.string() + ".exe");
    QVERIFY2(built.starts_with("found kwblank.h in ") && built.find(", found libkwblank.a in ") != std::string::npos,
             qPrintable(console));
}

KW_WINDOW_TEST_MAIN(AutoConfigWindowsTest)

#include "AutoConfigWindowsTest.moc"
