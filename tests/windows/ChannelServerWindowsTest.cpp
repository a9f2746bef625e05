// The message channel on Windows, a named pipe read overlapped: what the
// console helper writes arrives in order and whole, the end is told once the
// helper has gone, a writer far ahead of the reader waits rather than
// filling memory, and nobody but this user is let in.

#include "platform/qt/ChannelServer.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <windows.h>
#include <aclapi.h>

using namespace kw;

namespace {

HANDLE OpenWriter(const std::string& channel)
{
    return ::CreateFileA(channel.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool WriteAllTo(HANDLE pipe, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(pipe, bytes.data() + sent, DWORD(bytes.size() - sent), &written, nullptr) || written == 0)
            return false;
        sent += written;
    }
    return true;
}

// Reads until `count` bytes have come or the channel has ended (or a
// while has passed: the caller compares what came).
QByteArray ReadAll(ChannelServer& server, qsizetype count)
{
    QByteArray bytes;
    [[maybe_unused]] const bool done = QTest::qWaitFor([&] {
        bytes += server.Read(256 * 1024);
        return bytes.size() >= count || (server.HasEnded() && server.BytesAvailable() == 0);
    }, 20000);
    return bytes;
}

} // namespace

class ChannelServerWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void bytesArriveInOrderAndTheEndIsTold();
    void writerFarAheadWaitsForTheReader();
    void onlyThisUserIsLetIn();
};

void ChannelServerWindowsTest::bytesArriveInOrderAndTheEndIsTold()
{
    QObject owner;
    ChannelServer* server = NewChannelServer(&owner);
    const std::string channel = server->Channel();
    QVERIFY(channel.starts_with("\\\\.\\pipe\\kestrelwork-"));
    int told = 0;
    connect(server, &ChannelServer::readyRead, &owner, [&] { ++told; });
    QVERIFY(!server->HasEnded());

    const HANDLE writer = OpenWriter(channel);
    QVERIFY(writer != INVALID_HANDLE_VALUE);
    // One instance: a second writer finds the channel taken.
    const HANDLE second = OpenWriter(channel);
    QCOMPARE(second, INVALID_HANDLE_VALUE);
    QVERIFY(WriteAllTo(writer, "M first\n"));
    QVERIFY(WriteAllTo(writer, "C exit 1 20\n"));
    QCOMPARE(ReadAll(*server, 20), QByteArray("M first\nC exit 1 20\n"));
    QVERIFY(QTest::qWaitFor([&] { return told > 0; }, 5000));
    QVERIFY(!server->HasEnded());
    ::CloseHandle(writer);
    QVERIFY(QTest::qWaitFor([&] { return server->HasEnded(); }, 10000));
    QCOMPARE(server->BytesAvailable(), 0);
}

void ChannelServerWindowsTest::writerFarAheadWaitsForTheReader()
{
    QObject owner;
    ChannelServer* server = NewChannelServer(&owner);
    const HANDLE writer = OpenWriter(server->Channel());
    QVERIFY(writer != INVALID_HANDLE_VALUE);
    std::string bytes(4 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 23);
    std::atomic<bool> written = false;
    std::atomic<bool> writeFailed = false;
    std::thread helper([&] {
        writeFailed = !WriteAllTo(writer, bytes);
        written = true;
    });
    // Nobody reads: the writer stays behind the pipe's little buffer.
    QTest::qWait(500);
    QVERIFY(!written);
    const QByteArray got = ReadAll(*server, qsizetype(bytes.size()));
    helper.join();
    ::CloseHandle(writer);
    QVERIFY(!writeFailed);
    QVERIFY(got == QByteArray::fromStdString(bytes));
}

// The access list names this user alone.
void ChannelServerWindowsTest::onlyThisUserIsLetIn()
{
    QObject owner;
    ChannelServer* server = NewChannelServer(&owner);
    const HANDLE writer = OpenWriter(server->Channel());
    QVERIFY(writer != INVALID_HANDLE_VALUE);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got = ::GetSecurityInfo(writer, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                        nullptr, &descriptor);
    ::CloseHandle(writer);
    QCOMPARE(got, DWORD(ERROR_SUCCESS));
    QVERIFY(dacl);
    QCOMPARE(int(dacl->AceCount), 1);
    void* ace = nullptr;
    QVERIFY(::GetAce(dacl, 0, &ace));
    QCOMPARE(int(static_cast<ACE_HEADER*>(ace)->AceType), int(ACCESS_ALLOWED_ACE_TYPE));
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;

    HANDLE token = nullptr;
    QVERIFY(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[512];
    DWORD size = sizeof user;
    const bool known = ::GetTokenInformation(token, TokenUser, user, size, &size);
    ::CloseHandle(token);
    QVERIFY(known);
    QVERIFY(::EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    ::LocalFree(descriptor);
}

QTEST_GUILESS_MAIN(ChannelServerWindowsTest)

#include "ChannelServerWindowsTest.moc"
