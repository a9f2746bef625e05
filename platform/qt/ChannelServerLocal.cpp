// The channel on a QLocalServer: a Unix socket on POSIX, which only this
// user may connect to.

#include "platform/qt/ChannelServer.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

namespace kw {

namespace {

// The most the socket buffers ahead of the reader: the console waits while
// the program is behind.
constexpr qint64 SocketBufferBytes = 1024 * 1024;

class LocalChannelServer : public ChannelServer {
public:
    explicit LocalChannelServer(QObject* parent) : ChannelServer(parent), server_(new QLocalServer(this))
    {
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        server_->setMaxPendingConnections(1);
        const QString name = QStringLiteral("kestrelwork-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QUuid::createUuid().toString(QUuid::Id128));
        if (server_->listen(name))
            connect(server_, &QLocalServer::newConnection, this, [this] { TakeConnection(); });
    }

    std::string Channel() const override
    {
        return server_->isListening() ? server_->fullServerName().toStdString() : std::string();
    }

    QByteArray Read(qint64 maxBytes) override { return socket_ ? socket_->read(maxBytes) : QByteArray(); }

    qint64 BytesAvailable() const override { return socket_ ? socket_->bytesAvailable() : 0; }

    bool HasEnded() const override { return socket_ && !connected_; }

private:
    // One console per build: once it has connected, nobody else can.
    void TakeConnection()
    {
        if (socket_)
            return;
        QLocalSocket* socket = server_->nextPendingConnection();
        server_->close();
        if (!socket)
            return;
        socket_ = socket;
        socket->setReadBufferSize(SocketBufferBytes);
        connect(socket, &QLocalSocket::readyRead, this, &ChannelServer::readyRead);
        connect(socket, &QLocalSocket::disconnected, this, [this] {
            connected_ = false;
            emit readyRead();
        });
        connected_ = socket->state() == QLocalSocket::ConnectedState;
        emit readyRead();
    }

    QLocalServer* server_;
    QLocalSocket* socket_ = nullptr;
    bool connected_ = false;
};

} // namespace

ChannelServer* NewChannelServer(QObject* parent)
{
    return new LocalChannelServer(parent);
}

} // namespace kw
