// The program in the system's ANSI code page, whichever it is: ctest runs
// this under Wine in Western (1252), Central European (1250), Cyrillic
// (1251) and Japanese (932) sessions (KW_EXPECTED_ACP names it). Source
// files are read and saved in it with no guess at UTF-8; "AutoConfig Module"
// on a GP2X toolchain in a folder named in that script fills in, stores and
// builds with the code page's bytes, and the wrappers it writes reach the
// compiler.

#include "app/MainWindow.h"
#include "platform/core/ProcessStart.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainSettings.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/RecordingProcessStarter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/RegistryStrings.h"

#include <QProcess>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#include <windows.h>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// What each code page is tested with: a file in it (with bytes that happen
// to be valid UTF-8), a character typed, and a folder name in its script.
struct Sample {
    unsigned codePage;
    std::string fileBytes;
    const wchar_t* fileText;
    const wchar_t* typed;
    std::string typedBytes;
    const wchar_t* folderName;
};

const Sample Samples[] = {
    {1252, "caf\xE9 \xC3\xA9 \x80\r\nint x;", L"caf\u00E9 \u00C3\u00A9 \u20AC\nint x;", L"\u00E9", "\xE9",
     L"J\u00FCrgen"},
    {1250, "\xB9\x9A\xE8\xF8 \xC3\xA9\r\nint x;", L"\u0105\u0161\u010D\u0159 \u0102\u00A9\nint x;", L"\u0159", "\xF8",
     L"\u0141ukasz"},
    {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xC3\xA9\r\nint x;", L"\u041F\u0440\u0438\u0432\u0435\u0442 \u0413\u00A9\nint x;",
     L"\u0436", "\xE6", L"\u042E\u0440\u0438\u0439"},
    {932, "\x93\xFA\x96\x7B \x83\x65\r\nint x;", L"\u65E5\u672C \u30C6\nint x;", L"\u65E5", "\x93\xFA",
     L"\u30E6\u30FC\u30B6"},
};

const Sample* SampleOfThisSession()
{
    for (const Sample& sample : Samples) {
        if (sample.codePage == ::GetACP())
            return &sample;
    }
    return nullptr;
}

// The bytes of a name in the ANSI code page, converted here independently
// of the program.
std::string AnsiBytes(const fs::path& path)
{
    const std::wstring& wide = path.native();
    BOOL replaced = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, &replaced);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                          length, nullptr, &replaced);
    return replaced ? std::string() : bytes;
}

fs::path ShortName(const fs::path& folder)
{
    wchar_t shortName[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    return length > 0 && length < MAX_PATH ? fs::path(std::wstring(shortName, length)) : fs::path();
}

void SetVariable(const wchar_t* name, const std::wstring& value)
{
    ::SetEnvironmentVariableW(name, value.c_str());
}

std::wstring Variable(const wchar_t* name)
{
    wchar_t value[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
    return length < 32768 ? std::wstring(value, length) : std::wstring();
}

void SaveAs(const fs::path& file)
{
    test::DialogAnswers answers;
    answers.TypeFileName(test::ToQString(file));
    Form1->SpeedButton3->click();
    QVERIFY(answers.AllAnswered());
}

} // namespace

class AnsiCodePageWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theSessionHasTheCodePageAsked();
    void openAndSaveGiveBackTheBytes();
    void typedTextIsSavedInTheCodePage();
    void autoConfigFillsInStoresAndBuildsWithTheCodePagesBytes();
    void aFolderTheCodePageCannotWriteGoesByItsShortName();

private:
    enum class FolderNames { AsTheyAre, Short };
    void AutoConfigAndBuild(const std::wstring& userName, FolderNames names);

    const Sample* sample_ = nullptr;
};

void AnsiCodePageWindowsTest::initTestCase()
{
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    sample_ = SampleOfThisSession();
    QVERIFY2(sample_, qPrintable(QStringLiteral("no sample for code page %1").arg(::GetACP())));
}

void AnsiCodePageWindowsTest::theSessionHasTheCodePageAsked()
{
    const int expected = qEnvironmentVariableIntValue("KW_EXPECTED_ACP");
    if (expected == 0)
        QSKIP("KW_EXPECTED_ACP is not set: the session's code page is whatever the locale gives");
    QCOMPARE(::GetACP(), static_cast<UINT>(expected));
}

void AnsiCodePageWindowsTest::openAndSaveGiveBackTheBytes()
{
    test::TempFolder folder;
    const fs::path file = folder / "text.c";
    test::WriteFileBytes(file, sample_->fileBytes);
    Form1->RichEdit1->PlainText = true;
    test::OpenInEditor(file);
    QCOMPARE(Form1->RichEdit1->toPlainText(), QString::fromWCharArray(sample_->fileText));
    const fs::path copy = folder / "copy.c";
    SaveAs(copy);
    QCOMPARE(test::ReadFileBytes(copy), sample_->fileBytes);
}

void AnsiCodePageWindowsTest::typedTextIsSavedInTheCodePage()
{
    test::TempFolder folder;
    {
        // Whatever the editor held goes without a question.
        test::DialogAnswers discarding;
        if (Form1->RichEdit1->Modified())
            discarding.PressOnMessageBox(QMessageBox::Yes);
        Form1->SpeedButton1->click();
    }
    Form1->RichEdit1->setFocus();
    // A key of the user's keyboard that gives the character.
    QTest::sendKeyEvent(QTest::Click, Form1->RichEdit1, Qt::Key_unknown, QString::fromWCharArray(sample_->typed),
                        Qt::NoModifier);
    QCOMPARE(Form1->RichEdit1->toPlainText(), QString::fromWCharArray(sample_->typed));
    const fs::path file = folder / "typed.c";
    SaveAs(file);
    QCOMPARE(test::ReadFileBytes(file), sample_->typedBytes);
}

void AnsiCodePageWindowsTest::autoConfigFillsInStoresAndBuildsWithTheCodePagesBytes()
{
    AutoConfigAndBuild(sample_->folderName, FolderNames::AsTheyAre);
}

// A user named in Thai, which none of the four code pages can write, with
// the toolchain in a folder of its own: the wrappers' folder in the user's
// data folder goes by its short name, which the system makes of the code
// page's characters.
void AnsiCodePageWindowsTest::aFolderTheCodePageCannotWriteGoesByItsShortName()
{
    AutoConfigAndBuild(L"\u0E44\u0E17\u0E22", FolderNames::Short);
}

void AnsiCodePageWindowsTest::AutoConfigAndBuild(const std::wstring& userName, FolderNames names)
{
    test::TempFolder scratch;
    // The user's own folders, as for a user of that name: the local
    // application data folder, where the wrappers go, and the toolchain.
    const fs::path user = scratch.Path() / userName;
    const fs::path data = user / "AppData" / "Local";
    const fs::path toolchain = names == FolderNames::AsTheyAre ? user / "gp2x" : scratch / "devkitGP2X";
    for (const fs::path& folder : {data, toolchain / "bin", toolchain / "include", toolchain / "lib"})
        fs::create_directories(folder);
    const fs::path fake = fs::path(QCoreApplication::applicationDirPath().toStdWString()) / "kw_fake_mingw.exe";
    for (const char* name : {"arm-gp2x-linux-g++.exe", "arm-gp2x-linux-gcc.exe"})
        fs::copy_file(fake, toolchain / "bin" / name, fs::copy_options::overwrite_existing);
    test::WriteFileBytes(toolchain / "include" / "kwblank.h", "#define KW_BLANK 1\n");
    test::WriteFileBytes(toolchain / "lib" / "libkwblank.a", "!<arch>\n");
    const std::wstring oldData = Variable(L"LOCALAPPDATA");
    const std::wstring oldPath = Variable(L"PATH");
    SetVariable(L"LOCALAPPDATA", data.native());
    SetVariable(L"PATH", (toolchain / "bin").native() + L";" + oldPath);

    const fs::path wrappers = data / "Kestrelwork" / "toolchains" / "arm-gp2x-linux";
    const std::string includeBytes = AnsiBytes(toolchain / "include");
    const std::string libBytes = AnsiBytes(toolchain / "lib");
    std::string compilerBytes;

    {
        test::DialogAnswers answers;
        test::WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, [&] {
            Form2->PageControl1->setCurrentWidget(Form2->TabSheet2);
            test::ClickAsTheUser(Form2->SpeedButton9);
            // Once the wrappers' folder exists, it has a short name.
            compilerBytes = AnsiBytes(names == FolderNames::Short ? ShortName(wrappers) : wrappers);
            QVERIFY(!compilerBytes.empty() && !includeBytes.empty() && !libBytes.empty());
            if (names == FolderNames::AsTheyAre)
                QVERIFY(compilerBytes.find(AnsiBytes(userName)) != std::string::npos);
            QCOMPARE(Form2->Edit7->Text(), compilerBytes);
            QCOMPARE(Form2->Edit11->Text(), includeBytes);
            QCOMPARE(Form2->Edit12->Text(), libBytes);
            test::ClickAsTheUser(Form2->SpeedButton10);
        });
        SetVariable(L"LOCALAPPDATA", oldData);
        SetVariable(L"PATH", oldPath);
        QCOMPARE(answers.MessageBoxes().size(), std::size_t{0});
    }
    QCOMPARE(test::StoredString(HKEY_LOCAL_MACHINE, test::MachineProgramKey, "GP2XCompiler"), std::optional<std::string>(compilerBytes));
    QCOMPARE(test::StoredString(HKEY_LOCAL_MACHINE, test::MachineProgramKey, "GP2XInclude"), std::optional<std::string>(includeBytes));
    QCOMPARE(test::StoredString(HKEY_LOCAL_MACHINE, test::MachineProgramKey, "GP2XLib"), std::optional<std::string>(libBytes));

    // The script holds the same bytes.
    RecordingProcessStarter starter;
    const ScopedOverride<ProcessStarter> useStarter(starter);
    test::TempFolder here;
    const test::ScopedCurrentDirectory inHere(here.Path());
    test::WriteFileBytes(here / "hello.c", "int main(void) { return 0; }\r\n");
    Form1->RichEdit1->PlainText = true;
    test::OpenInEditor(here / "hello.c");
    Form1->ComboBox1->setCurrentIndex(1);
    {
        test::DialogAnswers saving;
        saving.CancelFileDialog();
        Form1->SpeedButton8->click();
        QVERIFY(saving.AllAnswered());
    }
    const std::string script = test::ReadFileBytes(here / "Batch.bat");
    QVERIFY2(script.find(compilerBytes + "\\arm-linux-g") != std::string::npos, script.c_str());
    QVERIFY2(script.find(includeBytes) != std::string::npos, script.c_str());

    // And the wrapper the script calls reaches the compiler.
    QProcess wrapper;
    wrapper.setStandardInputFile(QProcess::nullDevice());
    wrapper.start(QString::fromStdWString((wrappers / "arm-linux-g++.exe").native()), {QStringLiteral("-dumpmachine")});
    QVERIFY(wrapper.waitForFinished(60000));
    QCOMPARE(wrapper.readAllStandardOutput().trimmed(), QByteArray("arm-gp2x-linux"));
}

KW_WINDOW_TEST_MAIN(AnsiCodePageWindowsTest)

#include "AnsiCodePageWindowsTest.moc"
