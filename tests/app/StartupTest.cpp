// Start-up as the program entry runs it, against the real hive: the order
// in which the windows come, what a first start creates, how a broken
// registry value is reported before the main window opens, and what a hive
// that must not be read does to it (nothing). Each case needs a fresh
// process: run whole, the program runs each in a copy of its own.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "platform/core/RegistryFile.h"
#include "platform/qt/Application.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/EditorOptionsDialog.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QTest>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/posix/RegistryHive.h"

#include <sys/stat.h>
#endif

using namespace kw;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstStartCreatesTheKeyAndAsksNothing();
    void aValueOfAnotherTypeIsReportedAfterTheSplash();
#ifndef _WIN32
    // Each needs a start-up of its own, so each is a slot of its own.
    void aFifoAtTheHivesPlaceIsNotRead();
    void aLinkToAnEndlessDeviceIsNotRead();
    void aKeyNestedPastTheLimitMakesTheFileUnreadable();
    void aFileOverTheSizeCapIsNotRead();
#endif

private:
#ifndef _WIN32
    std::filesystem::path Folder() const { return config_->Path() / "kestrelwork"; }
    std::filesystem::path HiveFile() const { return Folder() / "registry.reg"; }
    // The twelve settings as a readable file would give them.
    static std::string WithTheTwelveSettings(const std::string& more);
    // Start-up completes with empty settings and no message, and what stands
    // at the hive's place is left as it was, with nothing new beside it but
    // the lock that commits take.
    void StartsAsWithoutAHive(const std::function<void()>& checkLeftAsItWas);
#endif

    std::unique_ptr<test::TempFolder> config_;
};

void StartupTest::init()
{
    config_ = std::make_unique<test::TempFolder>();
#ifndef _WIN32
    ::setenv("XDG_CONFIG_HOME", config_->Path().c_str(), 1);
#endif
}

namespace {

#ifdef _WIN32
// Windows keeps the key in its own registry: Wine's, under Wine.
bool ProgramKeyExists()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrelwork", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The values of a key that an older program or the user left behind.
bool StoreValues(const std::vector<std::pair<const char*, std::string>>& strings, const char* dwordName)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrelwork", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    bool stored = true;
    for (const auto& [name, value] : strings)
        stored = stored && ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    const DWORD number = 42;
    stored = stored && ::RegSetValueExA(key, dwordName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                        sizeof number) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return stored;
}
#endif

} // namespace

void StartupTest::firstStartCreatesTheKeyAndAsksNothing()
{
#ifdef _WIN32
    QVERIFY(!ProgramKeyExists());
#endif
    test::DialogAnswers answers;
    test::StartAsTheProgramDoes();
    QVERIFY(answers.Unexpected().isEmpty());
    for (const auto& setting : ToolchainSettingTable)
        QVERIFY((ToolchainSettings.*setting.field).empty());
#ifdef _WIN32
    QVERIFY(ProgramKeyExists());
#else
    const std::string hive = test::ReadFileBytes(config_->Path() / "kestrelwork" / "registry.reg");
    QVERIFY2(hive.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n") != std::string::npos, hive.c_str());
#endif
    // Every start shows the first item of each selector.
    QCOMPARE(Form1->ComboBox1->currentText(), QStringLiteral("PC Release [ Testing ]"));
    QCOMPARE(Form1->ComboBox2->currentText(), QStringLiteral("Compilation CPP"));
}

void StartupTest::aValueOfAnotherTypeIsReportedAfterTheSplash()
{
#ifdef _WIN32
    QVERIFY(StoreValues({{"PCCompiler", "C:\\gcc"}, {"PCLSwitches", "-s"}, {"GP2XLib", "C:\\arm\\lib"}}, "PCInclude"));
#else
    std::filesystem::create_directories(config_->Path() / "kestrelwork");
    test::WriteFileBytes(config_->Path() / "kestrelwork" / "registry.reg",
                         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n"
                         "\"PCCompiler\"=\"C:\\\\gcc\"\r\n\"PCLSwitches\"=\"-s\"\r\n"
                         "\"PCInclude\"=dword:0000002a\r\n\"GP2XLib\"=\"C:\\\\arm\\\\lib\"\r\n\r\n");
#endif
    struct Seen {
        bool splashClosed = false, editorOptionsMade = false, aboutMade = false, mainShown = false;
    };
    std::vector<Seen> atReports;
    auto look = [&atReports] {
        atReports.push_back({Form5 && !Form5->isVisible() && SplashTickCount == 3, Form3 != nullptr,
                             Form4 != nullptr, Form1->isVisible()});
    };
    // Reported twice: by the Compiler Options dialog filling its fields, then
    // by the load of the settings the builds use.
    test::DialogAnswers answers;
    answers.PressOkOnMessageBox(look);
    answers.PressOkOnMessageBox(look);
    test::StartAsTheProgramDoes();
    QVERIFY(answers.WaitUntilAnswered());
    QCOMPARE(answers.MessageBoxes().size(), std::size_t{2});
    for (const auto& box : answers.MessageBoxes())
        QCOMPARE(box.text, QStringLiteral("Invalid data type for 'PCInclude'"));
    QVERIFY(atReports[0].splashClosed && atReports[1].splashClosed);
    QVERIFY(!atReports[0].editorOptionsMade);
    QVERIFY(atReports[1].editorOptionsMade);
    QVERIFY(!atReports[1].aboutMade);
    QVERIFY(!atReports[0].mainShown && !atReports[1].mainShown);
    // The settings before the broken value were read; the rest stay empty.
    QCOMPARE(ToolchainSettings.PCCompiler, std::string("C:\\gcc"));
    QCOMPARE(ToolchainSettings.PCLSwitches, std::string("-s"));
    QVERIFY(ToolchainSettings.GP2XLib.empty());
    // Start-up goes on, and the main window works.
    QVERIFY(Form4);
    Form1->Show();
    Form1->Memo1->AppendLine("works");
    QCOMPARE(Form1->Memo1->Lines().constLast(), QStringLiteral("works"));
}

#ifndef _WIN32
std::string StartupTest::WithTheTwelveSettings(const std::string& more)
{
    std::string file = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n";
    for (const auto& setting : ToolchainSettingTable)
        file += std::string("\"") + setting.name + "\"=\"C:\\\\gcc\"\r\n";
    return file + "\r\n" + more;
}

void StartupTest::StartsAsWithoutAHive(const std::function<void()>& checkLeftAsItWas)
{
    std::set<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        before.insert(entry.path());
    test::DialogAnswers answers;
    test::StartAsTheProgramDoes();
    QVERIFY(Form4);
    QVERIFY2(answers.Unexpected().isEmpty(), qPrintable(answers.Unexpected().join(QLatin1Char(' '))));
    QVERIFY(answers.MessageBoxes().empty());
    for (const auto& setting : ToolchainSettingTable)
        QVERIFY2((ToolchainSettings.*setting.field).empty(), setting.name);
    checkLeftAsItWas();
    std::set<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        after.insert(entry.path());
    after.erase(Folder() / "registry.reg.lock");
    QCOMPARE(after, before);
}

void StartupTest::aFifoAtTheHivesPlaceIsNotRead()
{
    std::filesystem::create_directories(Folder());
    QCOMPARE(::mkfifo(HiveFile().c_str(), 0644), 0);
    StartsAsWithoutAHive([this] { QVERIFY(std::filesystem::is_fifo(HiveFile())); });
}

void StartupTest::aLinkToAnEndlessDeviceIsNotRead()
{
    std::filesystem::create_directories(Folder());
    std::filesystem::create_symlink("/dev/zero", HiveFile());
    StartsAsWithoutAHive([this] {
        QCOMPARE(std::filesystem::read_symlink(HiveFile()), std::filesystem::path("/dev/zero"));
        // Nothing made beside the link's end either.
        QVERIFY(!std::filesystem::exists("/dev/zero.lock"));
        QVERIFY(!std::filesystem::exists("/dev/zero.tmp"));
    });
}

void StartupTest::aKeyNestedPastTheLimitMakesTheFileUnreadable()
{
    std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE";
    for (std::size_t level = 2; level <= MaxKeyDepth + 1; ++level)
        path += "\\k";
    const std::string original = WithTheTwelveSettings("[" + path + "]\r\n\r\n");
    std::filesystem::create_directories(Folder());
    test::WriteFileBytes(HiveFile(), original);
    StartsAsWithoutAHive([this, &original] { QVERIFY(test::ReadFileBytes(HiveFile()) == original); });
}

void StartupTest::aFileOverTheSizeCapIsNotRead()
{
    std::string original = WithTheTwelveSettings("");
    const std::string comment = "; " + std::string(1021, '-') + "\r\n";
    while (original.size() <= RegistryHive::MaxFileSize)
        original += comment;
    std::filesystem::create_directories(Folder());
    test::WriteFileBytes(HiveFile(), original);
    StartsAsWithoutAHive([this, &original] { QVERIFY(test::ReadFileBytes(HiveFile()) == original); });
}

#endif

KW_PROCESS_PER_SLOT_TEST_MAIN(StartupTest)

#include "StartupTest.moc"
