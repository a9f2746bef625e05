// The channel on Windows: a named pipe made for one build,
// \\.\pipe\kestrelwork-PID-UUID, with one instance that this program made
// first (so no other program can sit behind that name), for inbound bytes
// only and for clients on this machine only. Only this user may open it at
// all: the default a user's pipe gets would let every other user open it for
// reading, which takes its one instance from the console helper. Where that
// access list cannot be made, the default stands; nobody else can write
// records into the pipe under it either.
//
// It is read overlapped, one buffer at a time, and a QWinEventNotifier tells
// the event loop when a connection or a read has completed, so the window
// never waits on the pipe. The next read is started only once the reader has
// taken the whole buffer: with the pipe's own buffer full, the helper waits.

#include "platform/qt/ChannelServer.h"

#include "platform/windows/FileHandle.h"

#include <QCoreApplication>
#include <QUuid>
#include <QWinEventNotifier>

#include <vector>

#include <windows.h>
#include <sddl.h>

namespace kw {

namespace {

constexpr DWORD PipeBufferBytes = 64 * 1024;
constexpr DWORD ReadBufferBytes = 64 * 1024;

HANDLE Valid(HANDLE handle)
{
    return handle ? handle : INVALID_HANDLE_VALUE;
}

// Full access for this process's user, none for anyone else.
class UserOnlySecurity {
public:
    UserOnlySecurity()
    {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        FileHandle owned(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> user(size);
        wchar_t* sid = nullptr;
        if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size) ||
            !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid))
            return;
        const std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
        ::LocalFree(sid);
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                  nullptr)) {
            attributes_.nLength = sizeof attributes_;
            attributes_.lpSecurityDescriptor = descriptor_;
        }
    }
    ~UserOnlySecurity()
    {
        if (descriptor_)
            ::LocalFree(descriptor_);
    }
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

class PipeChannelServer : public ChannelServer {
public:
    explicit PipeChannelServer(QObject* parent)
        : ChannelServer(parent),
          name_(QStringLiteral("\\\\.\\pipe\\kestrelwork-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QUuid::createUuid().toString(QUuid::Id128))
                    .toStdWString()),
          pipe_(::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   PipeBufferBytes, 0, UserOnlySecurity().Attributes())),
          event_(Valid(::CreateEventW(nullptr, TRUE, FALSE, nullptr))),
          buffer_(ReadBufferBytes)
    {
        if (!pipe_.IsOpen() || !event_.IsOpen()) {
            state_ = State::Failed;
            return;
        }
        notifier_ = new QWinEventNotifier(event_.Get(), this);
        connect(notifier_, &QWinEventNotifier::activated, this, [this] { Completed(); });
        overlapped_.hEvent = event_.Get();
        if (::ConnectNamedPipe(pipe_.Get(), &overlapped_)) {
            Connected();
            return;
        }
        switch (::GetLastError()) {
        case ERROR_IO_PENDING:
            pending_ = true;
            break;
        case ERROR_PIPE_CONNECTED:
            Connected();
            break;
        default:
            state_ = State::Failed;
            break;
        }
    }

    ~PipeChannelServer() override
    {
        if (notifier_)
            notifier_->setEnabled(false);
        // The system writes into the buffer until the pending call is over.
        if (pending_) {
            ::CancelIoEx(pipe_.Get(), &overlapped_);
            DWORD ignored = 0;
            ::GetOverlappedResult(pipe_.Get(), &overlapped_, &ignored, TRUE);
        }
    }

    std::string Channel() const override
    {
        if (state_ == State::Failed)
            return {};
        return QString::fromStdWString(name_).toStdString();
    }

    QByteArray Read(qint64 maxBytes) override
    {
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max<qint64>(maxBytes, 0)), end_ - begin_);
        QByteArray bytes(buffer_.data() + begin_, static_cast<qsizetype>(count));
        begin_ += count;
        if (begin_ == end_ && state_ == State::Connected && !pending_)
            StartRead();
        return bytes;
    }

    qint64 BytesAvailable() const override { return static_cast<qint64>(end_ - begin_); }

    bool HasEnded() const override { return state_ == State::Ended || state_ == State::Failed; }

private:
    enum class State { Listening, Connected, Ended, Failed };

    void Connected()
    {
        state_ = State::Connected;
        StartRead();
        TellLater();
    }

    // One read at a time, into the buffer the reader has emptied. A read that
    // completes at once is taken at once; the reader learns of it through
    // BytesAvailable or the next readyRead.
    void StartRead()
    {
        begin_ = end_ = 0;
        DWORD got = 0;
        if (::ReadFile(pipe_.Get(), buffer_.data(), ReadBufferBytes, &got, &overlapped_)) {
            ::ResetEvent(event_.Get());
            end_ = got;
            return;
        }
        if (::GetLastError() == ERROR_IO_PENDING) {
            pending_ = true;
            return;
        }
        End();
    }

    void Completed()
    {
        if (!pending_)
            return;
        DWORD got = 0;
        const bool done = ::GetOverlappedResult(pipe_.Get(), &overlapped_, &got, FALSE);
        if (!done && ::GetLastError() == ERROR_IO_INCOMPLETE)
            return;
        pending_ = false;
        ::ResetEvent(event_.Get());
        if (state_ == State::Listening) {
            if (done)
                Connected();
            else
                End();
            return;
        }
        if (done)
            end_ = got;
        else
            End();
        emit readyRead();
    }

    void End()
    {
        state_ = State::Ended;
        TellLater();
    }

    // Told on a later turn, never inside the reader's own call.
    void TellLater()
    {
        QMetaObject::invokeMethod(this, [this] { emit readyRead(); }, Qt::QueuedConnection);
    }

    std::wstring name_;
    FileHandle pipe_;
    FileHandle event_;
    QWinEventNotifier* notifier_ = nullptr;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    State state_ = State::Listening;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace

ChannelServer* NewChannelServer(QObject* parent)
{
    return new PipeChannelServer(parent);
}

} // namespace kw
