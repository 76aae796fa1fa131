#include "tracefilereceiver.h"

#include "localsocketlistener.h"

#include <QDir>
#include <QList>
#include <QLocalSocket>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Sent back once the receiving instance has handled a message.
constexpr char Handled = '\1';

// How long an instance waits for a running one to take its connection.
constexpr int ConnectTimeout = 1000;
// How long it waits for its message to be taken in.
constexpr int WriteTimeout = 5000;

}

// The connected clients. Each is read one message at a time: its next
// message stays in the kernel's socket buffer until the previous one was
// handled, however fast it writes.
class TraceFileReceiver::Listener
{
public:
    explicit Listener(TraceFileReceiver &receiver);

    LocalSocketListener socket;

private:
    void addClient(QLocalSocket *client);
    bool closeOldestIdleClient();
    void readNextMessage(QLocalSocket *client);
    void handleMessage(const QString &path, const QPointer<QLocalSocket> &client);

    TraceFileReceiver &m_receiver;
    // The one active longest ago first.
    QList<QLocalSocket *> m_clients;
    // Those whose message is being handled.
    QSet<QLocalSocket *> m_handling;
};

TraceFileReceiver::Listener::Listener(TraceFileReceiver &receiver)
    : socket([this] { return closeOldestIdleClient(); }), m_receiver(receiver)
{
    QObject::connect(&socket, &LocalSocketListener::newConnection, &socket,
                     [this](QLocalSocket *client) { addClient(client); });
}

void TraceFileReceiver::Listener::addClient(QLocalSocket *client)
{
    if (m_clients.size() >= MaxClients && !closeOldestIdleClient()) {
        client->abort();
        client->deleteLater();
        return;
    }
    // Reads no further ahead than one message.
    client->setReadBufferSize(MessageSize);
    m_clients.append(client);
    QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(client, &QObject::destroyed, &socket, [this, client] {
        m_clients.removeOne(client);
        m_handling.remove(client);
    });
    QObject::connect(client, &QLocalSocket::readyRead, &socket, [this, client] { readNextMessage(client); });
    readNextMessage(client);
}

// A client whose message is being handled is never closed: its sender waits
// for the answer.
bool TraceFileReceiver::Listener::closeOldestIdleClient()
{
    const auto idle = std::find_if(m_clients.cbegin(), m_clients.cend(),
                                   [this](QLocalSocket *client) { return !m_handling.contains(client); });
    if (idle == m_clients.cend())
        return false;
    QLocalSocket *client = *idle;
    m_clients.removeOne(client);
    client->abort();
    client->deleteLater();
    return true;
}

void TraceFileReceiver::Listener::readNextMessage(QLocalSocket *client)
{
    const qsizetype index = m_clients.indexOf(client);
    if (index < 0 || m_handling.contains(client) || client->bytesAvailable() < MessageSize)
        return;
    m_handling.insert(client);
    m_clients.move(index, m_clients.size() - 1);
    const QString path = decodeMessage(client->read(MessageSize));
    // Handled from the event loop, never inside the socket's own signal:
    // handling may show a message box whose event loop runs while the sender
    // waits, and a sender that goes away meanwhile takes its connection with
    // it.
    QMetaObject::invokeMethod(
        &socket, [this, path, client = QPointer<QLocalSocket>(client)] { handleMessage(path, client); },
        Qt::QueuedConnection);
}

void TraceFileReceiver::Listener::handleMessage(const QString &path, const QPointer<QLocalSocket> &client)
{
    emit m_receiver.addNodeFromReceiver(path);
    if (!client)
        return;
    m_handling.remove(client);
    // The sender learns that its file was handled, if it still listens.
    if (client->state() != QLocalSocket::ConnectedState)
        return;
    client->write(&Handled, 1);
    client->flush();
    readNextMessage(client);
}

TraceFileReceiver::TraceFileReceiver()
    : m_listener(std::make_unique<Listener>(*this))
{
    setWindowTitle(QLatin1String(Name));
    // An instance started without a path leaves the running one its
    // receiver. A socket nobody answers on is left over from an instance
    // that ended without cleaning up, and is replaced.
    QLocalSocket probe;
    probe.connectToServer(serverPath());
    if (probe.waitForConnected(ConnectTimeout))
        return;
    m_listener->socket.listen(serverPath());
}

TraceFileReceiver::~TraceFileReceiver() = default;

bool TraceFileReceiver::isListening() const
{
    return m_listener->socket.isListening();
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
    if (!socket.waitForConnected(ConnectTimeout))
        return false;
    socket.write(encodeMessage(QByteArray(argv[1])));
    if (!socket.waitForBytesWritten(WriteTimeout))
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
