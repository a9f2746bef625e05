#pragma once
// The program's end of one build's message channel, made new for each
// build: the console connects to it once and sends its records, and the
// program reads them in slices as it can. The channel buffers little ahead
// of the reader, so a console that writes faster than the program reads
// waits rather than filling memory. On POSIX it is a local socket, on
// Windows a named pipe; only this user's processes may connect.

#include <QByteArray>
#include <QObject>

#include <string>

namespace kw {

class ChannelServer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The name to give the console, or "" when no channel could be made.
    virtual std::string Channel() const = 0;
    // At most `maxBytes` of what has arrived, without waiting.
    virtual QByteArray Read(qint64 maxBytes) = 0;
    virtual qint64 BytesAvailable() const = 0;
    // The console has connected and gone again (or the channel failed):
    // nothing more will arrive after what is still available.
    virtual bool HasEnded() const = 0;

signals:
    // Bytes arrived, or the channel ended: read what is there.
    void readyRead();
};

// The system's channel, owned by `parent`.
ChannelServer* NewChannelServer(QObject* parent);

} // namespace kw
