// "Show compiler and/or compilation informations in memobox": with the box
// ticked, a build's compiler messages and its ending reach the log panel
// while the console shows everything as before; a double-click on a message
// line goes to its place in the editor; unticked, nothing differs; and a
// build whose messages cannot be collected still runs and says so.
//
// The builds for real use, on POSIX, the machine's g++ and our interpreter
// in a stand-in terminal that opens no window: it runs the command with its
// input and output on files, so the test reads what the console showed. On
// Windows they use the system's start, our console helper and cmd.exe in a
// console of their own, with a stand-in compiler that fails as GCC does;
// the test reads that console's screen and ends the script at its pause.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "build/CompilerMessages.h"
#include "platform/qt/Application.h"
#include "settings/EditorOptionsDialog.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/support/RecordingProcessStarter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>

#include <filesystem>

#ifdef _WIN32
#include "tests/support/ParentProcess.h"

#include <string>
#include <vector>

#include <windows.h>
#endif

using namespace kw;
using kw::test::DialogAnswers;
using kw::test::ReadFileBytes;
using kw::test::TempFolder;
using kw::test::ToQString;
using kw::test::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

const QStringList CompileLog{QStringLiteral("[+] Saving project"), QStringLiteral("[+] Compiling project"),
                             QStringLiteral("[?] See log window to get more info")};

// One error and one warning, at places the test knows.
const char* const BrokenSource = "#warning \"check this\"\n"
                                 "int main()\n"
                                 "{\n"
                                 "    return missing;\n"
                                 "}\n";

const char* const EchoSource = "#include <iostream>\n"
                               "#include <string>\n"
                               "int main()\n"
                               "{\n"
                               "    std::cout << \"Your name? \" << std::flush;\n"
                               "    std::string name;\n"
                               "    std::getline(std::cin, name);\n"
                               "    std::cout << \"You typed: \" << name << std::endl;\n"
                               "}\n";

QStringList LinesAfter(int before)
{
    return Form1->Memo1->Lines().mid(before);
}

int LogSize()
{
    return static_cast<int>(Form1->Memo1->Lines().size());
}

int IndexOfLineContaining(const QString& text)
{
    const QStringList lines = Form1->Memo1->Lines();
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].contains(text))
            return i;
    }
    return -1;
}

#ifdef _WIN32
using test::ParentOf;

// The text on the screen of the console that `process` runs in.
QString ConsoleScreenOf(DWORD process)
{
    if (!::AttachConsole(process))
        return {};
    QString text;
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
        std::wstring chars(cells, L' ');
        DWORD read = 0;
        if (::ReadConsoleOutputCharacterW(screen, chars.data(), cells, COORD{0, 0}, &read))
            text = QString::fromStdWString(chars.substr(0, read));
    }
    if (screen != INVALID_HANDLE_VALUE)
        ::CloseHandle(screen);
    ::FreeConsole();
    return text;
}

// Types `keys` on the keyboard of the console that `process` runs in.
bool TypeIntoConsoleOf(DWORD process, const std::wstring& keys)
{
    if (!::AttachConsole(process))
        return false;
    const HANDLE keyboard = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<INPUT_RECORD> presses;
    for (const wchar_t key : keys) {
        INPUT_RECORD press{};
        press.EventType = KEY_EVENT;
        press.Event.KeyEvent.bKeyDown = TRUE;
        press.Event.KeyEvent.wRepeatCount = 1;
        press.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
        press.Event.KeyEvent.uChar.UnicodeChar = key;
        presses.push_back(press);
        press.Event.KeyEvent.bKeyDown = FALSE;
        presses.push_back(press);
    }
    DWORD written = 0;
    const bool typed = keyboard != INVALID_HANDLE_VALUE &&
                       ::WriteConsoleInputW(keyboard, presses.data(), DWORD(presses.size()), &written) &&
                       written == presses.size();
    if (keyboard != INVALID_HANDLE_VALUE)
        ::CloseHandle(keyboard);
    ::FreeConsole();
    return typed;
}
#endif

void DoubleClickLogLine(int index)
{
    TMemo* memo = Form1->Memo1;
    QTextCursor cursor(memo->document()->findBlockByNumber(index));
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
    const QPoint inside = memo->cursorRect(cursor).center() + QPoint(4, 0);
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, inside);
}

} // namespace

class CompilerMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void untickedStartsAsAlwaysAndListensToNothing();
    void channelThatCannotBeUsedFallsBackAndSaysSo();
    void errorAndWarningReachTheLogAndTheConsole();
    void doubleClickGoesToTheNamedPlace();
    void lineOfAnotherFileIsToldInTheStatusBar();
    void untickedForRealLogsOnlyTheFixedLines();
    void interactiveProgramStillReadsTheConsole();
    void floodIsCutInTheLogButCountedWhole();

private:
    void UseTheRealConsole();
    void Press(TSpeedButton* button);
    bool WaitForConsole();
    QString Console() const;
    bool WaitForTheMessagesToEnd();
    bool CompileTheBrokenSource(int& before);
#ifdef _WIN32
    DWORD Interpreter() const;
    void EndTheScript();
#endif

    MemoryRegistry registry_;
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    RecordingProcessStarter starter_;
    std::unique_ptr<ScopedOverride<ProcessStarter>> useStarter_;
    std::unique_ptr<TempFolder> folder_;
    QByteArray savedPath_;
};

void CompilerMessagesTest::initTestCase()
{
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(Form3);
    QVERIFY2(!Form3->CheckBox2->isChecked(), "a new user starts with the box unticked");
    savedPath_ = qgetenv("PATH");
}

void CompilerMessagesTest::init()
{
    useStarter_ = std::make_unique<ScopedOverride<ProcessStarter>>(starter_);
    starter_.AnswerStartWithMessages(true);
    folder_ = std::make_unique<TempFolder>();
    fs::current_path(folder_->Path());
    ToolchainSettings = TToolchainSettings{};
    ToolchainSettings.PCCompiler = "/usr/bin";
    ToolchainSettings.PCInclude = "/usr/include";
    ToolchainSettings.PCLib = "/usr/lib";
    Form1->ComboBox1->setCurrentIndex(0);
    Form1->ComboBox2->setCurrentIndex(0);
    Form3->CheckBox2->setChecked(false);
}

void CompilerMessagesTest::cleanup()
{
#ifdef _WIN32
    // A script a failed case left waiting at its pause holds the folder.
    if (fs::exists(*folder_ / "bin" / "g++.exe.pid"))
        EndTheScript();
#endif
    useStarter_.reset();
    Form3->CheckBox2->setChecked(false);
    qputenv("PATH", savedPath_);
    fs::current_path(fs::temp_directory_path());
    folder_.reset();
}

void CompilerMessagesTest::Press(TSpeedButton* button)
{
    DialogAnswers answers;
    answers.CancelFileDialog();
    button->click();
    QVERIFY(answers.AllAnswered());
}

#ifdef _WIN32
// The system's own start, with the stand-in as the PC's g++.
void CompilerMessagesTest::UseTheRealConsole()
{
    const fs::path bin = *folder_ / "bin";
    fs::create_directory(bin);
    const fs::path tests = QCoreApplication::applicationDirPath().toStdString();
    fs::copy_file(tests / "kw_message_compiler.exe", bin / "g++.exe");
    fs::copy_file(tests / "kw_echo_program.exe", bin / "program.exe");
    ToolchainSettings.PCCompiler = bin.string();
    // The program has no console; the test gives its own up, so that the
    // script gets a new one as it does when the program starts it.
    ::FreeConsole();
    useStarter_.reset();
}

// The script waits at its pause once its compiler has run.
bool CompilerMessagesTest::WaitForConsole()
{
    return QTest::qWaitFor([&] { return fs::exists(*folder_ / "bin" / "g++.exe.pid"); }, 60000);
}

// cmd.exe, as the compiler it started told.
DWORD CompilerMessagesTest::Interpreter() const
{
    return static_cast<DWORD>(std::stoul(ReadFileBytes(*folder_ / "bin" / "g++.exe.pid")));
}

QString CompilerMessagesTest::Console() const
{
    return ConsoleScreenOf(Interpreter());
}

void CompilerMessagesTest::EndTheScript()
{
    const HANDLE interpreter = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, Interpreter());
    if (!interpreter)
        return;
    ::TerminateProcess(interpreter, 0);
    ::WaitForSingleObject(interpreter, 10000);
    ::CloseHandle(interpreter);
}

bool CompilerMessagesTest::WaitForTheMessagesToEnd()
{
    EndTheScript();
    return QTest::qWaitFor([] { return Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty(); },
                           20000);
}
#else
// The system's own start, with a terminal that runs the command on files:
// the console's input is console-input.txt, what it shows console.txt.
void CompilerMessagesTest::UseTheRealConsole()
{
    const fs::path tools = *folder_ / "terminal";
    fs::create_directory(tools);
    WriteFileBytes(tools / "x-terminal-emulator",
                   "#!/bin/sh\n"
                   "while [ \"$#\" -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                   "shift\n"
                   "\"$@\" < '" + (*folder_ / "console-input.txt").string() + "' > '" +
                       (*folder_ / "console.txt").string() + "' 2>&1\n"
                   ": > '" + (*folder_ / "console.done").string() + "'\n");
    fs::permissions(tools / "x-terminal-emulator", fs::perms::owner_all);
    WriteFileBytes(*folder_ / "console-input.txt", "k");
    qputenv("PATH", QByteArray::fromStdString(tools.string()) + ':' + savedPath_);
    // GCC colours its messages on a terminal it knows.
    qputenv("TERM", "xterm-256color");
    useStarter_.reset();
}

bool CompilerMessagesTest::WaitForConsole()
{
    return QTest::qWaitFor([&] { return fs::exists(*folder_ / "console.done"); }, 120000);
}

QString CompilerMessagesTest::Console() const
{
    return QString::fromStdString(ReadFileBytes(*folder_ / "console.txt"));
}

bool CompilerMessagesTest::WaitForTheMessagesToEnd()
{
    return QTest::qWaitFor([] { return Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty(); },
                           20000);
}
#endif

void CompilerMessagesTest::untickedStartsAsAlwaysAndListensToNothing()
{
    WriteFileBytes(*folder_ / "hello.cpp", "int main() {}\n");
    test::OpenInEditor(*folder_ / "hello.cpp");
    const int before = LogSize();
    const std::size_t starts = starter_.Calls().size();
    const std::size_t messageStarts = starter_.MessagesCalls().size();
    Press(Form1->SpeedButton8);
    QCOMPARE(LinesAfter(before), CompileLog);
    QCOMPARE(starter_.Calls().size(), starts + 1);
    QCOMPARE(starter_.Calls().back(), (RecordingProcessStarter::Call{"batch.bat", 5}));
    QCOMPARE(starter_.MessagesCalls().size(), messageStarts);
    QVERIFY(Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty());
}

// A console that cannot be started with a channel (the helper cannot be
// written out or started, or the channel cannot be made) is started as
// unticked.
void CompilerMessagesTest::channelThatCannotBeUsedFallsBackAndSaysSo()
{
    WriteFileBytes(*folder_ / "hello.cpp", "int main() {}\n");
    test::OpenInEditor(*folder_ / "hello.cpp");
    Form3->CheckBox2->setChecked(true);
    starter_.AnswerStartWithMessages(false);
    const int before = LogSize();
    const std::size_t starts = starter_.Calls().size();
    Press(Form1->SpeedButton9);
    const QStringList expected = CompileLog + QStringList{CompileLog.last(), QString::fromLatin1(MessagesNotShownLine)};
    QCOMPARE(LinesAfter(before), expected);
    QCOMPARE(starter_.Calls().size(), starts + 1);
    QCOMPARE(starter_.Calls().back(), (RecordingProcessStarter::Call{"batch.bat", 5}));
    QTest::qWait(50);
    QVERIFY(Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty());
}

// The broken source opened and compiled with the box ticked, in the real
// console: true once the log panel has the build's closing line. `before`
// is where the build's lines begin.
bool CompilerMessagesTest::CompileTheBrokenSource(int& before)
{
    UseTheRealConsole();
    const fs::path source = *folder_ / "broken.cpp";
    WriteFileBytes(source, BrokenSource);
    test::OpenInEditor(source);
    Form3->CheckBox2->setChecked(true);
    before = LogSize();
    Press(Form1->SpeedButton8);
    return WaitForConsole() &&
           QTest::qWaitFor([&] { return IndexOfLineContaining(QStringLiteral("[-] Compile failed")) >= before; }, 20000);
}

void CompilerMessagesTest::errorAndWarningReachTheLogAndTheConsole()
{
    int before = 0;
    QVERIFY2(CompileTheBrokenSource(before), qPrintable(LinesAfter(before).join(QLatin1Char('\n'))));
    const fs::path source = *folder_ / "broken.cpp";

    const QStringList log = LinesAfter(before);
    QCOMPARE(log.mid(0, 3), CompileLog);
    const QString name = ToQString(source);
    // GCC quotes with the locale's quotation marks.
    const QRegularExpression error(QStringLiteral("^%1:4:12: error: .missing. was not declared in this scope$")
                                       .arg(QRegularExpression::escape(name)));
    QVERIFY2(log.filter(error).size() == 1, qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.filter(QRegularExpression(QStringLiteral("^%1:1:2: warning: #warning \"check this\"")
                                              .arg(QRegularExpression::escape(name)))).size() == 1);
    QVERIFY(log.filter(QStringLiteral("\x1b")).isEmpty());  // colours stripped
#ifdef _WIN32
    // The stand-in's lines, every one in its order.
    QCOMPARE(log.mid(3, 3), (QStringList{name + QStringLiteral(": In function 'int main()':"),
                                         name + QStringLiteral(":1:2: warning: #warning \"check this\" [-Wcpp]"),
                                         name + QStringLiteral(":4:12: error: 'missing' was not declared in this scope")}));
    QCOMPARE(log.size(), 7);
#endif
    QVERIFY2(log.last().contains(QRegularExpression(
                 QStringLiteral("^\\[-\\] Compile failed: exit code 1, \\d+\\.\\d\\d s, 1 error, 1 warning$"))),
             qPrintable(log.last()));

    // The console showed the same messages as without the box (in colour
    // where the compiler saw a terminal).
    const QString console = Console();
    QVERIFY2(console.contains(QStringLiteral("missing")), qPrintable(console));
    QVERIFY(console.contains(QStringLiteral("#warning \"check this\"")));
#ifdef _WIN32
    // The console helper runs the script: cmd.exe is not this program's child.
    QVERIFY(ParentOf(Interpreter()) != ::GetCurrentProcessId());
    QVERIFY2(QTest::qWaitFor([&] { return Console().contains(QStringLiteral("Press any key to continue")); }, 20000),
             qPrintable(Console()));
#else
    QVERIFY2(console.contains(QStringLiteral("\x1b[")), "the compiler saw a terminal and coloured its messages");
    QVERIFY(console.contains(QStringLiteral("Press any key to continue . . . ")));
#endif
    QVERIFY(WaitForTheMessagesToEnd());
    QCOMPARE(LinesAfter(before), log);
}

void CompilerMessagesTest::doubleClickGoesToTheNamedPlace()
{
    int before = 0;
    QVERIFY(CompileTheBrokenSource(before));
    const int errorLine = IndexOfLineContaining(QStringLiteral(":4:12: error: "));
    QVERIFY(errorLine >= before);

    Form1->RichEdit1->moveCursor(QTextCursor::Start);
    const QStringList logBefore = Form1->Memo1->Lines();
    DoubleClickLogLine(errorLine);
    const QTextCursor caret = Form1->RichEdit1->textCursor();
    QCOMPARE(caret.blockNumber() + 1, 4);
    QCOMPARE(caret.positionInBlock() + 1, 12);
    const QList<QTextEdit::ExtraSelection> marked = Form1->RichEdit1->extraSelections();
    QCOMPARE(marked.size(), 1);
    QCOMPARE(marked.first().cursor.blockNumber(), 3);
    QCOMPARE(Form1->Memo1->Lines(), logBefore);  // the log panel stays as it was
    QVERIFY(Form1->Memo1->isReadOnly());

    // The closing line names no place: nothing moves.
    Form1->RichEdit1->moveCursor(QTextCursor::Start);
    DoubleClickLogLine(IndexOfLineContaining(QStringLiteral("[-] Compile failed")));
    QCOMPARE(Form1->RichEdit1->textCursor().position(), 0);
    QVERIFY(WaitForTheMessagesToEnd());
}

void CompilerMessagesTest::lineOfAnotherFileIsToldInTheStatusBar()
{
    WriteFileBytes(*folder_ / "mine.cpp", "int main()\n{\n}\n");
    test::OpenInEditor(*folder_ / "mine.cpp");
    WriteFileBytes(*folder_ / "other.cpp", "int x;\n");
    const QString other = ToQString(*folder_ / "other.cpp");
    Form1->Memo1->AppendLine((other + QStringLiteral(":2:1: error: expected ';'")).toStdString());
    Form1->RichEdit1->moveCursor(QTextCursor::End);
    const int caret = Form1->RichEdit1->textCursor().position();
    DoubleClickLogLine(LogSize() - 1);
    QCOMPARE(Form1->RichEdit1->textCursor().position(), caret);
    QVERIFY2(Form1->StatusBar1->currentMessage().contains(other), qPrintable(Form1->StatusBar1->currentMessage()));
    QVERIFY(Form1->StatusBar1->currentMessage().contains(QStringLiteral("not the file in the editor")));
}

void CompilerMessagesTest::untickedForRealLogsOnlyTheFixedLines()
{
    UseTheRealConsole();
    const fs::path source = *folder_ / "broken.cpp";
    WriteFileBytes(source, BrokenSource);
    test::OpenInEditor(source);

    Form3->CheckBox2->setChecked(true);
    Press(Form1->SpeedButton8);
    const std::string tickedScript = ReadFileBytes(*folder_ / "Batch.bat");
    QVERIFY(WaitForConsole());
    QVERIFY(WaitForTheMessagesToEnd());
#ifdef _WIN32
    fs::remove(*folder_ / "bin" / "g++.exe.pid");
#else
    fs::remove(*folder_ / "console.done");
#endif

    Form3->CheckBox2->setChecked(false);
    const int before = LogSize();
    Press(Form1->SpeedButton8);
    QCOMPARE(ReadFileBytes(*folder_ / "Batch.bat"), tickedScript);
    QVERIFY(WaitForConsole());
    QVERIFY(QTest::qWaitFor([&] { return Console().contains(QStringLiteral("missing")); }, 20000));
#ifdef _WIN32
    // WinExec: this program started cmd.exe itself, and nothing listens.
    QCOMPARE(ParentOf(Interpreter()), ::GetCurrentProcessId());
    QVERIFY(Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty());
    EndTheScript();
#endif
    QTest::qWait(300);
    QCOMPARE(LinesAfter(before), CompileLog);
}

void CompilerMessagesTest::interactiveProgramStillReadsTheConsole()
{
    UseTheRealConsole();
#ifndef _WIN32
    WriteFileBytes(*folder_ / "console-input.txt", "kestrel\nk");
#endif
    const fs::path source = *folder_ / "echo.cpp";
    WriteFileBytes(source, EchoSource);
    test::OpenInEditor(source);
    Form3->CheckBox2->setChecked(true);
    const int before = LogSize();
    Press(Form1->SpeedButton9);
    QVERIFY(WaitForConsole());
#ifdef _WIN32
    QVERIFY(TypeIntoConsoleOf(Interpreter(), L"kestrel\r"));
#endif
    QVERIFY2(QTest::qWaitFor([&] { return IndexOfLineContaining(QStringLiteral("Program ended")) >= before; }, 20000),
             qPrintable(LinesAfter(before).join(QLatin1Char('\n'))));
    const QStringList log = LinesAfter(before);
    QCOMPARE(log.size(), 6);
    QCOMPARE(log.mid(0, 4), CompileLog + QStringList{CompileLog.last()});
    QVERIFY2(log[4].contains(QRegularExpression(
                 QStringLiteral("^\\[\\+\\] Compile succeeded: exit code 0, \\d+\\.\\d\\d s, 0 errors, 0 warnings$"))),
             qPrintable(log[4]));
    QVERIFY2(log[5].contains(QRegularExpression(QStringLiteral("^\\[\\+\\] Program ended: exit code 0, \\d+\\.\\d\\d s$"))),
             qPrintable(log[5]));
    const QString console = Console();
#ifdef _WIN32
    // The console shows what was typed where the program asked for it.
    QVERIFY2(console.contains(QStringLiteral("Your name? kestrel")), qPrintable(console));
    QVERIFY(console.contains(QStringLiteral("You typed: kestrel")));
    QVERIFY(WaitForTheMessagesToEnd());
#else
    QVERIFY2(console.contains(QStringLiteral("Your name? You typed: kestrel")), qPrintable(console));
#endif
}

// A compiler that writes more lines than the log panel keeps for one build:
// the first ones are shown, one line says where the rest are, and the
// closing line counts them all.
void CompilerMessagesTest::floodIsCutInTheLogButCountedWhole()
{
    UseTheRealConsole();
#ifndef _WIN32
    const fs::path bin = *folder_ / "bin";
    fs::create_directory(bin);
    WriteFileBytes(bin / "g++", "#!/bin/sh\n"
                                "i=1\n"
                                "while [ $i -le 2500 ]; do echo \"flood.cpp:$i:1: warning: number $i\" >&2; i=$((i + 1)); done\n"
                                "head -c 20000 /dev/zero | tr '\\0' 'z' >&2\n");
    fs::permissions(bin / "g++", fs::perms::owner_all);
    ToolchainSettings.PCCompiler = bin.string();
#endif
    // The stand-in compiler on Windows floods as the script above does.
    WriteFileBytes(*folder_ / "flood.cpp", "// flood\nint main() {}\n");
    test::OpenInEditor(*folder_ / "flood.cpp");
    Form3->CheckBox2->setChecked(true);
    const int before = LogSize();
    Press(Form1->SpeedButton8);
    QVERIFY(WaitForConsole());
    QVERIFY(QTest::qWaitFor([&] { return IndexOfLineContaining(QStringLiteral("[+] Compile succeeded")) >= before; }, 30000));
    const QStringList log = LinesAfter(before);
    const int shown = CompilerMessages::MaxShownLines;
    QCOMPARE(log.size(), 3 + shown + 2);
    QCOMPARE(log[3], QStringLiteral("flood.cpp:1:1: warning: number 1"));
    QCOMPARE(log[3 + shown - 1], QStringLiteral("flood.cpp:%1:1: warning: number %1").arg(shown));
    QCOMPARE(log[3 + shown], QString::fromLatin1(MessagesCutLine));
    QVERIFY2(log.last().endsWith(QStringLiteral(", 0 errors, 2500 warnings")), qPrintable(log.last()));
    QVERIFY(WaitForTheMessagesToEnd());
}

KW_WINDOW_TEST_MAIN(CompilerMessagesTest)

#include "CompilerMessagesTest.moc"
