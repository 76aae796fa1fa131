#include "tracefilereceiver.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Sent back once the receiving instance has handled a message.
constexpr char Handled = '\1';

}

class TraceFileReceiver::Listener
{
public:
    QLocalServer server;
};

TraceFileReceiver::TraceFileReceiver()
    : m_listener(std::make_unique<Listener>())
{
    setWindowTitle(QLatin1String(Name));
    QLocalServer &server = m_listener->server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &TraceFileReceiver::acceptConnections);
    // An instance started without a path leaves the running one its
    // receiver. A socket nobody answers on is left over from an instance
    // that ended without cleaning up.
    QLocalSocket probe;
    probe.connectToServer(serverPath());
    if (probe.waitForConnected(1000))
        return;
    QLocalServer::removeServer(serverPath());
    server.listen(serverPath());
}

TraceFileReceiver::~TraceFileReceiver() = default;

void TraceFileReceiver::acceptConnections()
{
    while (QLocalSocket *socket = m_listener->server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->bytesAvailable() >= MessageSize) {
                const QString path = decodeMessage(socket->read(MessageSize));
                // Handled from the event loop, never inside the socket's own
                // signal: handling may show a message box whose event loop
                // runs while the sender waits, and a sender that goes away
                // meanwhile takes its connection with it.
                QMetaObject::invokeMethod(
                    this,
                    [this, path, sender = QPointer<QLocalSocket>(socket)] {
                        emit addNodeFromReceiver(path);
                        // The sender learns that its file was handled, if
                        // it still listens.
                        if (sender && sender->state() == QLocalSocket::ConnectedState) {
                            sender->write(&Handled, 1);
                            sender->flush();
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

bool TraceFileReceiver::isListening() const
{
    return m_listener->server.isListening();
}

QString TraceFileReceiver::serverPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QLatin1String(Name));
}

bool TraceFileReceiver::forwardToRunningInstance(int argc, char **argv)
{
    if (argc < 2)
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(encodeMessage(QByteArray(argv[1])));
    if (!socket.waitForBytesWritten(5000))
        return false;
    // Like a sent window message: wait as long as the running instance takes
    // (it may be reading a large file or showing a message box). It counts as
    // handed over only once it says so; a receiver that went away meanwhile
    // leaves this instance to start by itself.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(-1))
            return false;
    }
    return socket.read(1).at(0) == Handled;
}

bool TraceFileReceiver::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    return QWidget::nativeEvent(eventType, message, result);
}
