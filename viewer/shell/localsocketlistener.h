#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;

// A listening Unix-domain stream socket at a path, reachable only by this
// user, that stays reachable while its owner runs: an accept that fails (no
// descriptor left, say) never closes it, and a socket file that was removed
// is made again.
class LocalSocketListener : public QObject
{
    Q_OBJECT

public:
    // How often the socket file is checked: a lost socket is back within
    // this time, and a check costs one stat call.
    static constexpr int CheckInterval = 1000;

    // Asked when a connection cannot be accepted for want of descriptors:
    // closes a connection the owner can spare and returns true, or returns
    // false when none can be spared. Accepting then pauses until the next
    // check.
    using MakeRoom = std::function<bool()>;

    explicit LocalSocketListener(MakeRoom makeRoom);
    // Closes the socket and removes its file if it is still this one's.
    ~LocalSocketListener() override;

    // Makes the socket at path, replacing any file there (the caller has
    // made sure no other program answers on it), and keeps it there.
    bool listen(const QString &path);
    bool isListening() const { return m_descriptor >= 0; }

signals:
    // A client connected; its socket is a child of this listener.
    void newConnection(QLocalSocket *client);

private:
    bool bindSocket();
    void closeSocket();
    bool ownsSocketFile() const;
    void acceptPending();
    void checkSocketFile();

    MakeRoom m_makeRoom;
    QString m_path;
    int m_descriptor = -1;
    // The socket file as made, to tell it from one another program made
    // at the same path after it was lost.
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_check;
};
