// A new user's first build, from end to end: a fresh home with nothing set,
// "AutoConfig Module" on a page of Compiler Options against the machine's
// real compilers, "Save Config", close, then Compile and Run (or Compile) on
// a hello-world, and the script run by the real command interpreter.

#include "app/MainWindow.h"
#include "platform/core/ProcessStart.h"
#include "platform/qt/TimedProgramRunner.h"
#include "tests/support/RecordingProcessStarter.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainPickDialog.h"
#include "settings/ToolchainSearch.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace kw;
using kw::test::ClickAsTheUser;
using kw::test::DialogAnswers;
using kw::test::ReadFileBytes;
using kw::test::TempFolder;
using kw::test::ToQString;
using kw::test::WhileShown;
using kw::test::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

QString HiveText(const QString& configHome)
{
    return QString::fromStdString(ReadFileBytes(configHome.toStdString() + "/kestrelwork/registry.reg"));
}

// Runs the script the build wrote, as the terminal would, with no input.
QString RunScript(const fs::path& folder)
{
    QProcess cmd;
    cmd.setWorkingDirectory(ToQString(folder));
    cmd.setStandardInputFile(QProcess::nullDevice());
    cmd.setProcessChannelMode(QProcess::MergedChannels);
    cmd.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestrelwork-cmd"), {QStringLiteral("Batch.bat")});
    if (!cmd.waitForFinished(180000))
        return QStringLiteral("(the script did not end)");
    return QString::fromLocal8Bit(cmd.readAll());
}

} // namespace

class AutoConfigBuildTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pcBuildAfterAutoConfig();
    void gp2xBuildAfterAutoConfig();
    void gp2xToolchainInAFolderWithABlank();

private:
    // AutoConfig on `page`, answering the pick list with its best entry
    // when the search found one to pick from, then Save Config and close.
    void AutoConfigAndSave(TTabSheet* page, ToolchainTarget target);
    // Opens the C++ `source`, picks `target`, presses `button` (the save
    // declined) and runs the script it wrote; what the console showed.
    QString Build(const fs::path& source, int target, TSpeedButton* button);

    // The script takes folders as they are, unquoted: a home without blanks.
    QTemporaryDir home_{QDir::tempPath() + QStringLiteral("/kw-new-home-XXXXXX")};
    RecordingProcessStarter starter_;
    std::unique_ptr<ScopedOverride<ProcessStarter>> useStarter_;
    std::unique_ptr<TempFolder> folder_;
};

void AutoConfigBuildTest::initTestCase()
{
    QVERIFY(home_.isValid());
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qunsetenv(variable);
    qputenv("HOME", QFile::encodeName(home_.path()));
    useStarter_ = std::make_unique<ScopedOverride<ProcessStarter>>(starter_);
    test::StartAsTheProgramDoes();
    Form1->Show();
    // The first start made the key, with no values in it.
    const QString hive = HiveText(home_.path() + "/.config");
    QVERIFY2(hive.contains(QLatin1String("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]")), qPrintable(hive));
    QVERIFY2(!hive.contains(QLatin1Char('=')), qPrintable(hive));
}

void AutoConfigBuildTest::init()
{
    folder_ = std::make_unique<TempFolder>();
    fs::current_path(folder_->Path());
}

void AutoConfigBuildTest::AutoConfigAndSave(TTabSheet* page, ToolchainTarget target)
{
    TimedProgramRunner runner;
    const ToolchainSearchResult expected = SearchToolchains(target, runner);
    QVERIFY(!expected.found.empty());
    const bool listed = OffersAChoice(expected);
    const QString hiveBefore = HiveText(home_.path() + "/.config");

    DialogAnswers answers;
    if (listed) {
        answers.HandleWindowOf<ToolchainPickDialog>([](ToolchainPickDialog* list) {
            ClickAsTheUser(list->Buttons->button(QDialogButtonBox::Ok));
        });
    }
    WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
        Form2->PageControl1->setCurrentWidget(page);
        ClickAsTheUser(Form2->SpeedButton9);
        QCOMPARE(HiveText(home_.path() + "/.config"), hiveBefore);
        ClickAsTheUser(Form2->SpeedButton10);
    });
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.Unexpected(), QStringList());
}

QString AutoConfigBuildTest::Build(const fs::path& source, int target, TSpeedButton* button)
{
    test::OpenInEditor(source);
    Form1->ComboBox1->setCurrentIndex(target);
    Form1->ComboBox2->setCurrentIndex(0);
    DialogAnswers answers;
    answers.CancelFileDialog();
    const std::size_t starts = starter_.Calls().size();
    button->click();
    if (!answers.AllAnswered() || starter_.Calls().size() != starts + 1 ||
        starter_.Calls().back().commandLine != "batch.bat")
        return QStringLiteral("(the build did not start the script)");
    return RunScript(folder_->Path());
}

void AutoConfigBuildTest::pcBuildAfterAutoConfig()
{
    AutoConfigAndSave(Form2->TabSheet1, ToolchainTarget::PC);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(fs::exists(fs::path(ToolchainSettings.PCCompiler) / "g++"));
    QVERIFY(!ToolchainSettings.PCInclude.empty() && fs::is_directory(ToolchainSettings.PCInclude));
    QVERIFY(!ToolchainSettings.PCLib.empty() && fs::is_directory(ToolchainSettings.PCLib));

    const fs::path source = folder_->Path() / "hello.cpp";
    WriteFileBytes(source, "#include <cstdio>\nint main() { std::puts(\"Hello, GP2X world\"); return 3; }\n");
    const QString console = Build(source, 0, Form1->SpeedButton9);
    QVERIFY2(fs::exists(source.string() + ".exe"), qPrintable(console));
    const QString program = ToQString(source) + ".exe";
    QVERIFY2(console.contains("\nHello, GP2X world\n'" + program + "' exited with code 3 after "), qPrintable(console));
    QVERIFY2(console.contains("\\g++.exe' exited with code 0 after "), qPrintable(console));
}

void AutoConfigBuildTest::gp2xBuildAfterAutoConfig()
{
    // The test command installs Debian's ARM cross compiler; a plain build may lack it.
    if (QStandardPaths::findExecutable(QStringLiteral("arm-linux-gnueabi-g++")).isEmpty())
        QSKIP("arm-linux-gnueabi-g++ is not installed");
    AutoConfigAndSave(Form2->TabSheet2, ToolchainTarget::GP2X);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(fs::exists(fs::path(ToolchainSettings.GP2XCompiler) / "arm-linux-g++"));

    const fs::path source = folder_->Path() / "hello.cpp";
    WriteFileBytes(source, "#include <cstdio>\nint main() { std::puts(\"Hello, GP2X\"); }\n");
    const QString console = Build(source, 1, Form1->SpeedButton8);
    QVERIFY2(fs::exists(source.string() + ".gpe"), qPrintable(console));
    const std::string program = ReadFileBytes(source.string() + ".gpe");
    QVERIFY2(program.size() > 20 && program.compare(0, 4, "\x7f" "ELF") == 0, qPrintable(console));
    // e_machine, little-endian at offset 18: 40 is ARM.
    QCOMPARE(static_cast<unsigned char>(program[18]) | static_cast<unsigned char>(program[19]) << 8, 40);
    QVERIFY2(console.contains("\\arm-linux-g++.exe' exited with code 0 after "), qPrintable(console));
}

// A GP2X toolchain whose folders hold a blank, as many installers choose:
// AutoConfig Module fills in names without blanks for all three folders,
// and the script, which passes them unquoted, reaches the compiler with an
// include and a library folder in which it finds what lies there.
void AutoConfigBuildTest::gp2xToolchainInAFolderWithABlank()
{
    const QTemporaryDir place(QDir::tempPath() + QStringLiteral("/kw-blank-XXXXXX"));
    QVERIFY(place.isValid());
    const QString root = place.path() + QStringLiteral("/dev kit");
    for (const char* folder : {"/bin", "/sysroot/usr/include", "/sysroot/usr/lib"})
        QVERIFY(QDir().mkpath(root + QLatin1String(folder)));
    WriteFileBytes((root + "/sysroot/usr/include/kwblank.h").toStdString(), "#define KW_BLANK 1\n");
    WriteFileBytes((root + "/sysroot/usr/lib/libkwblank.a").toStdString(), "!<arch>\n");
    // Answers a driver's questions; asked to compile, it says which header
    // and library it found through its -I and -L folders and writes the program.
    const std::string compiler = "#!/bin/sh\n"
                                 "case \"$1\" in\n"
                                 "  -dumpmachine) echo arm-linux; exit 0 ;;\n"
                                 "  -dumpversion) echo 4.0.2; exit 0 ;;\n"
                                 "  -print-sysroot) echo '" + (root + "/sysroot").toStdString() + "'; exit 0 ;;\n"
                                 "esac\n"
                                 "out=; header=; library=\n"
                                 "for a in \"$@\"; do\n"
                                 "  case \"$a\" in\n"
                                 "    -I*) [ -f \"${a#-I}/kwblank.h\" ] && header=\"${a#-I}/kwblank.h\" ;;\n"
                                 "    -L*) [ -f \"${a#-L}/libkwblank.a\" ] && library=\"${a#-L}/libkwblank.a\" ;;\n"
                                 "    -o*) out=\"${a#-o}\" ;;\n"
                                 "  esac\n"
                                 "done\n"
                                 "echo \"compiler reached: header ${header:-missing}, library ${library:-missing}\"\n"
                                 "[ -n \"$header\" ] && [ -n \"$library\" ] && [ -n \"$out\" ] && printf GPE > \"$out\"\n";
    for (const char* driver : {"/bin/arm-linux-g++", "/bin/arm-linux-gcc"}) {
        const fs::path file = (root + QLatin1String(driver)).toStdString();
        WriteFileBytes(file, compiler);
        fs::permissions(file, fs::perms(0755));
    }
    const QByteArray devkit = qgetenv("DEVKITGP2X");
    const bool hadDevkit = qEnvironmentVariableIsSet("DEVKITGP2X");
    qputenv("DEVKITGP2X", QFile::encodeName(root));
    const auto restore = qScopeGuard([&] {
        if (hadDevkit)
            qputenv("DEVKITGP2X", devkit);
        else
            qunsetenv("DEVKITGP2X");
    });

    AutoConfigAndSave(Form2->TabSheet2, ToolchainTarget::GP2X);
    if (QTest::currentTestFailed())
        return;
    const QString wrappers = home_.path() + "/.local/share/kestrelwork/toolchains/arm-linux";
    QCOMPARE(QString::fromStdString(ToolchainSettings.GP2XCompiler), wrappers);
    QCOMPARE(QString::fromStdString(ToolchainSettings.GP2XInclude), wrappers + "/include");
    QCOMPARE(QString::fromStdString(ToolchainSettings.GP2XLib), wrappers + "/lib");

    const fs::path source = folder_->Path() / "hello.cpp";
    WriteFileBytes(source, "#include <kwblank.h>\nint main() { return KW_BLANK; }\n");
    const QString console = Build(source, 1, Form1->SpeedButton8);
    QVERIFY2(console.contains("compiler reached: header " + wrappers + "/include/kwblank.h, library " + wrappers +
                              "/lib/libkwblank.a\n"),
             qPrintable(console));
    QCOMPARE(ReadFileBytes(source.string() + ".gpe"), std::string("GPE"));
}

KW_WINDOW_TEST_MAIN(AutoConfigBuildTest)

#include "AutoConfigBuildTest.moc"
