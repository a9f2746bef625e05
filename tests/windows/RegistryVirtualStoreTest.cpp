// The settings of a user who may not write HKEY_LOCAL_MACHINE\SOFTWARE, as
// every program that is not elevated meets it on Windows. Wine grants every
// right, so a double of the Win32 calls refuses what Windows refuses: full
// access to any key opened from HKEY_LOCAL_MACHINE. Everything else, the
// reads of the machine's keys and the whole user's store, is Wine's real
// registry, read back here with the system's own calls.

#include "app/MainWindow.h"
#include "platform/core/ProcessStart.h"
#include "platform/windows/Win32RegistryCalls.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/ToolchainSettings.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/RecordingProcessStarter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/RegistryStrings.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include <windows.h>

using namespace kw;

namespace {

using test::StoredString;
using test::StoreString;
constexpr const char* MachineKey = test::MachineProgramKey;
constexpr const char* StoreKey = "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Kestrelwork";

constexpr REGSAM WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | WRITE_DAC | WRITE_OWNER | DELETE;

// What Windows does for a program that is not elevated: no key opened from
// HKEY_LOCAL_MACHINE with a right to change it. `refuseStore` refuses the
// user's virtual store too, as a policy that locks the user's registry would.
class RefusingMachineWrites : public Win32RegistryCalls {
public:
    explicit RefusingMachineWrites(bool refuseStore = false) : refuseStore_(refuseStore) {}

    LONG CreateKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) override
    {
        const bool machine = parent == HKEY_LOCAL_MACHINE;
        const bool store = parent == HKEY_CURRENT_USER && std::string(subKey).find("VirtualStore") != std::string::npos;
        if ((access & WriteRights) && (machine || (store && refuseStore_))) {
            ++refused_;
            return ERROR_ACCESS_DENIED;
        }
        return SystemWin32RegistryCalls().CreateKey(parent, subKey, access, result);
    }
    LONG OpenKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) override
    {
        if ((access & WriteRights) && parent == HKEY_LOCAL_MACHINE)
            return ERROR_ACCESS_DENIED;
        return SystemWin32RegistryCalls().OpenKey(parent, subKey, access, result);
    }

    int Refused() const { return refused_; }

private:
    bool refuseStore_;
    int refused_ = 0;
};

bool KeyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

void ThroughTheMenu(const std::function<void()>& use)
{
    test::WhileShown(Form2, [] { Form1->EnviromentOptions1->trigger(); }, use);
}

} // namespace

class RegistryVirtualStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saveConfigKeepsTheSettingsInTheUsersStore();
    void aValueOnlyTheMachineHoldsIsRead();
    void aStoreThatCannotBeWrittenEitherIsReported();

private:
    RefusingMachineWrites refusing_;
    std::unique_ptr<ScopedOverride<Win32RegistryCalls>> useCalls_;
};

void RegistryVirtualStoreTest::initTestCase()
{
    useCalls_ = std::make_unique<ScopedOverride<Win32RegistryCalls>>(refusing_);
    // A machine that has never seen the program (a slot that ended early
    // may have left the administrator's key behind).
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, MachineKey);
    QVERIFY(!KeyExists(HKEY_LOCAL_MACHINE, MachineKey));
    // The first start: it reads what there is and says nothing.
    test::DialogAnswers answers;
    test::StartAsTheProgramDoes();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(answers.MessageBoxes().empty() && answers.Unexpected().isEmpty());
    QVERIFY(refusing_.Refused() > 0);
    QVERIFY(!KeyExists(HKEY_LOCAL_MACHINE, MachineKey));
    QVERIFY(KeyExists(HKEY_CURRENT_USER, StoreKey));
}

void RegistryVirtualStoreTest::saveConfigKeepsTheSettingsInTheUsersStore()
{
    const std::string folder = "C:\\Users\\Shared\\MinGW\\bin";
    ThroughTheMenu([&] {
        Form2->Edit1->setText(QString::fromStdString(folder));
        Form2->Edit2->setText(QStringLiteral("-O2 -Wall"));
        test::DialogAnswers answers;
        test::ClickAsTheUser(Form2->SpeedButton10);
        QVERIFY(answers.MessageBoxes().empty());
    });
    QCOMPARE(StoredString(HKEY_CURRENT_USER, StoreKey, "PCCompiler"), std::optional<std::string>(folder));
    QCOMPARE(StoredString(HKEY_CURRENT_USER, StoreKey, ""), std::optional<std::string>("Kestrelwork"));
    QVERIFY(!KeyExists(HKEY_LOCAL_MACHINE, MachineKey));
    QCOMPARE(ToolchainSettings.PCCompiler, folder);

    // The next build uses what was saved.
    RecordingProcessStarter starter;
    const ScopedOverride<ProcessStarter> useStarter(starter);
    test::TempFolder here;
    std::filesystem::current_path(here.Path());
    Form1->ComboBox1->setCurrentIndex(0);
    test::DialogAnswers answers;
    answers.CancelFileDialog();
    Form1->SpeedButton8->click();
    QVERIFY(answers.AllAnswered());
    const std::string script = test::ReadFileBytes(here / "Batch.bat");
    QVERIFY2(script.find(folder + "\\g++.exe -o\"") != std::string::npos, script.c_str());
    QVERIFY(script.find(" -O2 -Wall\r\n") != std::string::npos);
}

void RegistryVirtualStoreTest::aValueOnlyTheMachineHoldsIsRead()
{
    // An administrator's setting for the machine, written elevated; the
    // user's store holds the one of the two that the user saved.
    const auto removeMachineKey = qScopeGuard([] { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, MachineKey); });
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, StoreKey, "GP2XInclude");
    const std::string machineOnly = "C:\\devkitGP2X\\include";
    QVERIFY(StoreString(HKEY_LOCAL_MACHINE, MachineKey, "GP2XInclude", machineOnly));
    QVERIFY(StoreString(HKEY_LOCAL_MACHINE, MachineKey, "GP2XLib", "C:\\devkitGP2X\\lib"));
    QVERIFY(StoreString(HKEY_CURRENT_USER, StoreKey, "GP2XLib", "D:\\mine\\lib"));
    ThroughTheMenu([] {});
    QCOMPARE(ToolchainSettings.GP2XInclude, machineOnly);
    // The user's own value comes first.
    QCOMPARE(ToolchainSettings.GP2XLib, std::string("D:\\mine\\lib"));
}

void RegistryVirtualStoreTest::aStoreThatCannotBeWrittenEitherIsReported()
{
    RefusingMachineWrites refusingBoth(true);
    const ScopedOverride<Win32RegistryCalls> useCalls(refusingBoth);
    ThroughTheMenu([] {
        test::DialogAnswers answers;
        answers.PressOkOnMessageBox();
        test::ClickAsTheUser(Form2->SpeedButton10);
        QVERIFY(answers.WaitUntilAnswered());
        QCOMPARE(answers.MessageBoxes().at(0).text, QStringLiteral("Failed to create key Kestrelwork."));
    });
    QVERIFY(!KeyExists(HKEY_LOCAL_MACHINE, MachineKey));
}

KW_WINDOW_TEST_MAIN(RegistryVirtualStoreTest)

#include "RegistryVirtualStoreTest.moc"
