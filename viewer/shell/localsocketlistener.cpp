#include "localsocketlistener.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connections the kernel queues while the viewer is busy (loading a file,
// showing a warning); the system's own ceiling.
constexpr int ListenBacklog = SOMAXCONN;

// Only the owning user may connect.
constexpr mode_t SocketFileMode = S_IRUSR | S_IWUSR;

bool setDescriptorFlags(int descriptor, int fdFlags, int statusFlags)
{
    return ::fcntl(descriptor, F_SETFD, ::fcntl(descriptor, F_GETFD) | fdFlags) == 0
           && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | statusFlags) == 0;
}

// Errors that closing a connection can cure.
bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

}

LocalSocketListener::LocalSocketListener(MakeRoom makeRoom)
    : m_makeRoom(std::move(makeRoom))
{
    m_check.setInterval(CheckInterval);
    connect(&m_check, &QTimer::timeout, this, &LocalSocketListener::checkSocketFile);
}

LocalSocketListener::~LocalSocketListener()
{
    if (ownsSocketFile())
        ::unlink(QFile::encodeName(m_path).constData());
    closeSocket();
}

bool LocalSocketListener::listen(const QString &path)
{
    m_path = path;
    m_check.start();
    return bindSocket();
}

// Bound under a name of its own first and moved into place once it only lets
// this user in, so that the path never names a socket others could use, nor
// a half-made one.
bool LocalSocketListener::bindSocket()
{
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray staging = path + '.' + QByteArray::number(QCoreApplication::applicationPid());
    sockaddr_un address;
    if (!fillAddress(address, staging)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0)
        return false;
    ::unlink(staging.constData());
    struct stat made;
    const bool bound = setDescriptorFlags(descriptor, FD_CLOEXEC, O_NONBLOCK)
                       && ::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (!bound || ::chmod(staging.constData(), SocketFileMode) != 0 || ::listen(descriptor, ListenBacklog) != 0
        || ::rename(staging.constData(), path.constData()) != 0 || ::stat(path.constData(), &made) != 0) {
        const int error = errno;
        if (bound)
            ::unlink(staging.constData());
        ::close(descriptor);
        errno = error;
        return false;
    }
    m_descriptor = descriptor;
    m_device = made.st_dev;
    m_inode = made.st_ino;
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalSocketListener::acceptPending);
    return true;
}

void LocalSocketListener::closeSocket()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool LocalSocketListener::ownsSocketFile() const
{
    struct stat file;
    return isListening() && ::lstat(QFile::encodeName(m_path).constData(), &file) == 0 && file.st_dev == m_device
           && file.st_ino == m_inode;
}

// One connection at a time, each time the socket says one is waiting: an
// accept fails for want of descriptors whether or not one waits, and only a
// waiting one is worth closing another for.
void LocalSocketListener::acceptPending()
{
    for (;;) {
        const int client = ::accept(m_descriptor, nullptr, nullptr);
        if (client >= 0) {
            setDescriptorFlags(client, FD_CLOEXEC, 0);
            auto *socket = new QLocalSocket(this);
            socket->setSocketDescriptor(client);
            emit newConnection(socket);
            return;
        }
        if (errno == EINTR)
            continue;
        // Out of descriptors (or memory): the connection waits in the queue
        // until there is room. The socket stays open whatever happens.
        if (outOfDescriptors(errno)) {
            if (m_makeRoom())
                continue;
            m_notifier->setEnabled(false);
        }
        return;
    }
}

void LocalSocketListener::checkSocketFile()
{
    if (ownsSocketFile()) {
        // Accepting resumes after a pause for want of descriptors.
        m_notifier->setEnabled(true);
        return;
    }
    // The file is gone, or another program has made its own socket there
    // since: this one can no longer be reached.
    closeSocket();
    if (QFile::exists(m_path))
        return;
    if (!bindSocket() && outOfDescriptors(errno) && m_makeRoom())
        bindSocket();
}
