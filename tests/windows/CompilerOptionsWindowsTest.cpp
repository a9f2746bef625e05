// Compiler Options against the system's own registry: "Save Config" stores
// what the dialog shows under HKEY_LOCAL_MACHINE\SOFTWARE\Kestrelwork, in the
// ANSI code page, and closing the dialog makes what the registry holds then,
// written by it or by another program, what the builds use.

#include "app/MainWindow.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainSettings.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/WindowTest.h"
#include "tests/support/RegistryStrings.h"

#include <QTest>

#include <optional>
#include <string>

#include <windows.h>

using namespace kw;

namespace {

// A string value of the program's key as another program reads it.
std::optional<std::string> StoredString(const char* name)
{
    return test::StoredString(HKEY_LOCAL_MACHINE, test::MachineProgramKey, name);
}

bool StoreString(const char* name, const std::string& bytes)
{
    return test::StoreString(HKEY_LOCAL_MACHINE, test::MachineProgramKey, name, bytes);
}

void ThroughTheMenu(const std::function<void()>& use)
{
    test::WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, use);
}

} // namespace

class CompilerOptionsWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saveConfigStoresWhatIsShownAndClosingReloadsIt();
    void closingReloadsAValueChangedElsewhere();
};

void CompilerOptionsWindowsTest::initTestCase()
{
    // The first start, on the prefix's registry: it makes the key.
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(Form2);
}

void CompilerOptionsWindowsTest::saveConfigStoresWhatIsShownAndClosingReloadsIt()
{
    // "\xDC" is U+00DC in Windows-1252, the code page of the prefix.
    const std::string folder = "C:\\\xDC" "bung\\MinGW\\bin";
    const std::string switches = "-DNAME=\"x\" -O2";
    ThroughTheMenu([&] {
        Form2->Edit1->setText(QString::fromLocal8Bit(folder.c_str()));
        Form2->Edit2->setText(QString::fromStdString(switches));
        test::DialogAnswers answers;
        test::ClickAsTheUser(Form2->SpeedButton10);
        QVERIFY(answers.MessageBoxes().empty());
        QCOMPARE(StoredString("PCCompiler"), std::optional<std::string>(folder));
        QCOMPARE(StoredString("PCCSwitches"), std::optional<std::string>(switches));
        // The builds keep their settings until the dialog closes.
        QVERIFY(ToolchainSettings.PCCompiler != folder);
    });
    QCOMPARE(ToolchainSettings.PCCompiler, folder);
    QCOMPARE(ToolchainSettings.PCCSwitches, switches);
}

void CompilerOptionsWindowsTest::closingReloadsAValueChangedElsewhere()
{
    const std::string library = "D:\\arm\\\xE9lib";
    QVERIFY(StoreString("GP2XLib", library));
    QString shown;
    ThroughTheMenu([&] { shown = Form2->Edit12->text(); });
    QCOMPARE(ToolchainSettings.GP2XLib, library);
    // The dialog keeps showing what it showed: only "Save Config" writes it.
    QCOMPARE(Form2->Edit12->text(), shown);
    QCOMPARE(StoredString("GP2XLib"), std::optional<std::string>(library));
}

KW_WINDOW_TEST_MAIN(CompilerOptionsWindowsTest)

#include "CompilerOptionsWindowsTest.moc"
