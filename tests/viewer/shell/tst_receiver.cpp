#include "shellfixture.h"

#include "localsocketlistener.h"
#include "node.h"
#include "project.h"
#include "tracefilereceiver.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits for anything that depends on the receiver's socket check.
constexpr int CheckTimeout = 10 * LocalSocketListener::CheckInterval;

// Counts the warning boxes open at once, however they come, and answers
// each from its own event loop: with the next of the steps given, then by
// pressing OK.
class WarningBoxes : public QObject
{
public:
    using Step = std::function<void(QMessageBox &box)>;

    explicit WarningBoxes(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(PollInterval);
        connect(&m_poll, &QTimer::timeout, this, &WarningBoxes::answer);
        m_poll.start();
    }

    ~WarningBoxes() override { qApp->removeEventFilter(this); }

    int mostOpenAtOnce = 0;
    int answered = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(object);
        if (event->type() != QEvent::Show || !box)
            return false;
        mostOpenAtOnce = qMax(mostOpenAtOnce, int(openBoxes()));
        // One opened inside the box a step is busy with: closed from its own
        // event loop, so that the step can go on (the poll, busy with the
        // step, does not run again meanwhile).
        if (m_answering && box != m_answering)
            QMetaObject::invokeMethod(box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr int PollInterval = 10;

    static qsizetype openBoxes()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.cbegin(), windows.cend(), [](QWidget *window) {
            return qobject_cast<QMessageBox *>(window) && window->isVisible();
        });
    }

    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        m_answering = box;
        if (answered < m_steps.size())
            m_steps.at(answered)(*box);
        ++answered;
        box->button(QMessageBox::Ok)->click();
        m_answering = nullptr;
    }

    QList<Step> m_steps;
    QTimer m_poll;
    // The box a step is busy with: a step waits for clients from inside it.
    QMessageBox *m_answering = nullptr;
};

// Uses up every descriptor the process may open, as a viewer with too many
// files open would, until it goes out of scope.
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = qMin<rlim_t>(m_saved.rlim_cur, LoweredLimit);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC); descriptor >= 0;
             descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0))
            m_descriptors.push_back(descriptor);
    }

    ~DescriptorsUsedUp()
    {
        for (const int descriptor : m_descriptors)
            ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

    bool full() const
    {
        return !m_descriptors.empty() && ::fcntl(m_descriptors.front(), F_DUPFD_CLOEXEC, 0) < 0 && errno == EMFILE;
    }

private:
    // Few enough to use up quickly.
    static constexpr rlim_t LoweredLimit = 512;

    rlimit m_saved {};
    std::vector<int> m_descriptors;
};

// A client that bypasses Qt: its descriptor exists before the descriptors
// run out, so that it can still connect afterwards.
class RawClient
{
public:
    RawClient()
        : m_descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~RawClient() { ::close(m_descriptor); }

    bool send(const QByteArray &path)
    {
        const QByteArray socketPath = QFile::encodeName(TraceFileReceiver::serverPath());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
        const QByteArray message = TraceFileReceiver::encodeMessage(path);
        return ::connect(m_descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
               && ::write(m_descriptor, message.constData(), size_t(message.size())) == message.size()
               && ::fcntl(m_descriptor, F_SETFL, O_NONBLOCK) == 0;
    }

    // What the receiver has answered so far.
    QByteArray answer()
    {
        char byte = 0;
        if (::read(m_descriptor, &byte, 1) == 1)
            m_answer.append(byte);
        return m_answer;
    }

private:
    int m_descriptor;
    QByteArray m_answer;
};

}

class TestReceiver : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void handOverBetweenInstances();
    void secondInstanceWithoutPathStartsOnItsOwn();
    void staleSocketDoesNotStopTheNextStart();
    void onlyTheSameUserCanConnect();
    void incompleteMessageIsDropped();
    void clientGoingAwayWhileHandledIsSurvived();
    void senderKilledWhileHandledIsSurvived();
    void startOpensReceivedFiles();
    void floodIsReadAtThePaceItIsHandled();
    void idleClientsBeyondTheBoundAreClosedOldestFirst();
    void descriptorsRunningOut_data();
    void descriptorsRunningOut();
    void removedSocketFileIsMadeAgain();

private:
    // The receiver still serves: the next client gets its message through
    // (handled counts one more) and its acknowledgement back.
    void nextClientIsServed(const int &handled);
    // Adds count clients that connect and send nothing, oldest first.
    void connectIdleClients(std::vector<std::unique_ptr<QLocalSocket>> &clients, int count);

    ShellEnvironment m_environment;
};

void TestReceiver::messages_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("received");

    QTest::newRow("relative path") << QByteArray("traces/Fennic_Node1.trace") << "traces/Fennic_Node1.trace";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.trace").toLocal8Bit()
                               << QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.trace");
    QTest::newRow("exactly 512 bytes") << QByteArray(512, 'a') << QString(512, QLatin1Char('a'));
    QTest::newRow("longer than 512 bytes") << QByteArray(600, 'b') << QString(512, QLatin1Char('b'));
}

void TestReceiver::messages()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, received);

    const QByteArray message = TraceFileReceiver::encodeMessage(path);
    QCOMPARE(message.size(), 512);
    if (path.size() < 512)
        QCOMPARE(message.mid(path.size()), QByteArray(512 - path.size(), '\0'));
    QCOMPARE(TraceFileReceiver::decodeMessage(message), received);
}

void TestReceiver::handOverBetweenInstances()
{
    TraceFileReceiver running;
    QVERIFY(running.isListening());
    QSignalSpy received(&running, &TraceFileReceiver::addNodeFromReceiver);

    // The second instance is the real program, started with two paths.
    QProcess second;
    second.start(QStringLiteral(TESSARY_EXECUTABLE), {QStringLiteral("relative/a.trace"), QStringLiteral("b.trace")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    // It ends once told that the path was handled; this event loop keeps
    // running meanwhile, as the running instance's would.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Only the first path, exactly as given.
    QCOMPARE(received.first().first().toString(), QStringLiteral("relative/a.trace"));
    QCOMPARE(received.size(), 1);
}

void TestReceiver::secondInstanceWithoutPathStartsOnItsOwn()
{
    TraceFileReceiver running;
    char program[] = "Tessary";
    char *argv[] = {program, nullptr};
    QVERIFY(!TraceFileReceiver::forwardToRunningInstance(1, argv));

    // The new instance leaves the socket to the running one.
    TraceFileReceiver second;
    QVERIFY(!second.isListening());
    QVERIFY(running.isListening());
    QSignalSpy received(&running, &TraceFileReceiver::addNodeFromReceiver);
    QLocalSocket client;
    client.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(client.waitForConnected());
    client.write(TraceFileReceiver::encodeMessage("x.trace"));
    QTRY_COMPARE(received.size(), 1);
}

void TestReceiver::staleSocketDoesNotStopTheNextStart()
{
    // What a crashed instance leaves: a socket file nobody listens on.
    const QByteArray path = QFile::encodeName(TraceFileReceiver::serverPath());
    QFile::remove(QString::fromLocal8Bit(path));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));

    char program[] = "Tessary";
    char file[] = "a.trace";
    char *argv[] = {program, file, nullptr};
    QVERIFY(!TraceFileReceiver::forwardToRunningInstance(2, argv));
    TraceFileReceiver next;
    QVERIFY(next.isListening());
}

void TestReceiver::onlyTheSameUserCanConnect()
{
    TraceFileReceiver running;
    const QFileInfo socket(TraceFileReceiver::serverPath());
    QVERIFY(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
    const QFileInfo directory(socket.absolutePath());
    QCOMPARE(directory.permissions() & others, QFile::Permissions());
}

void TestReceiver::incompleteMessageIsDropped()
{
    TraceFileReceiver running;
    QSignalSpy received(&running, &TraceFileReceiver::addNodeFromReceiver);
    {
        QLocalSocket client;
        client.connectToServer(TraceFileReceiver::serverPath());
        QVERIFY(client.waitForConnected());
        client.write(QByteArray("half.trace"));
        QVERIFY(client.waitForBytesWritten());
        client.disconnectFromServer();
    }
    // A complete message afterwards still arrives, and alone.
    QLocalSocket client;
    client.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(client.waitForConnected());
    client.write(TraceFileReceiver::encodeMessage("whole.trace"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("whole.trace"));
    QTRY_COMPARE(client.bytesAvailable(), 1);
    QCOMPARE(client.readAll(), QByteArray("\1"));
}

// The handler of a message may run a nested event loop (a warning box) for
// as long as the user likes; the client may be killed meanwhile. The
// receiver must neither touch the gone connection afterwards nor stop
// serving others.
void TestReceiver::clientGoingAwayWhileHandledIsSurvived()
{
    TraceFileReceiver running;
    auto client = std::make_unique<QLocalSocket>();
    int handled = 0;
    connect(&running, &TraceFileReceiver::addNodeFromReceiver, this, [&](const QString &) {
        ++handled;
        if (!client)
            return;
        // What a warning box does while a killed client's connection closes:
        // the events of its disconnection, deferred deletes included, run
        // inside the handler.
        client->abort();
        client.reset();
        QEventLoop box;
        QTimer::singleShot(200, &box, &QEventLoop::quit);
        box.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    client->connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(client->waitForConnected());
    client->write(TraceFileReceiver::encodeMessage("BADFILE"));
    QVERIFY(client->waitForBytesWritten());
    QTRY_COMPARE(handled, 1);
    QTest::qWait(50);

    nextClientIsServed(handled);
}

// The same with the real second instance, killed from inside the handler
// as the user would kill it while the warning box waits: its connection
// closes and is deleted while the box's event loop runs.
void TestReceiver::senderKilledWhileHandledIsSurvived()
{
    TraceFileReceiver running;
    QProcess sender;
    int handled = 0;
    connect(&running, &TraceFileReceiver::addNodeFromReceiver, this, [&](const QString &) {
        if (handled++ > 0)
            return;
        sender.terminate();
        QVERIFY(sender.waitForFinished(30000));
        QEventLoop box;
        QTimer::singleShot(500, &box, &QEventLoop::quit);
        box.exec();
    });
    sender.start(QStringLiteral(TESSARY_EXECUTABLE), {QStringLiteral("BADFILE")});
    QVERIFY(sender.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, 30000);
    QTest::qWait(100);
    nextClientIsServed(handled);
}

void TestReceiver::nextClientIsServed(const int &handled)
{
    const int before = handled;
    QLocalSocket next;
    next.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(next.waitForConnected());
    next.write(TraceFileReceiver::encodeMessage("next.trace"));
    QTRY_COMPARE(handled, before + 1);
    QTRY_COMPARE(next.bytesAvailable(), 1);
    QCOMPARE(next.readAll(), QByteArray("\1"));
}

void TestReceiver::connectIdleClients(std::vector<std::unique_ptr<QLocalSocket>> &clients, int count)
{
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(TraceFileReceiver::serverPath());
        QVERIFY(clients.back()->waitForConnected());
    }
}

void TestReceiver::startOpensReceivedFiles()
{
    ShellEnvironment::clearSettings();
    QTemporaryDir dir;
    const QString path = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1));
    Tracer tracer;
    QVERIFY(!tracer.start(nullptr));
    QVERIFY(tracer.start(qobject_cast<QApplication *>(QCoreApplication::instance())));
    QVERIFY(tracer.window()->isVisible());
    QVERIFY(tracer.receiver()->isListening());

    emit tracer.receiver()->addNodeFromReceiver(path);
    QCOMPARE(tracer.projects().size(), 1);
    const Node *node = tracer.projects().first()->nodes().first().data();
    QCOMPARE(node->source(), int(Tracer::FROM_RECEIVER));
    QCOMPARE(tracer.window()->nodeViews().size(), 1);
}

// One client writes thousands of garbage blocks as fast as it can. Each
// gives a warning box; the receiver reads the next block only once the box of
// the previous one was closed, while other clients are served meanwhile and
// their warnings join the open box.
void TestReceiver::floodIsReadAtThePaceItIsHandled()
{
    constexpr int FloodBlocks = 3000;
    ShellEnvironment::clearSettings();
    QTemporaryDir dir;
    const QString good = TraceFiles::write(dir, QStringLiteral("good.trace"), nodeDocument(1));
    Tracer tracer;
    QVERIFY(tracer.start(qobject_cast<QApplication *>(QCoreApplication::instance())));
    // Connected after the main window: records a message once it was handled.
    QSignalSpy handled(tracer.receiver(), &TraceFileReceiver::addNodeFromReceiver);

    QByteArray garbage(FloodBlocks * TraceFileReceiver::MessageSize, '\0');
    QRandomGenerator random(FloodBlocks);
    for (char &byte : garbage)
        byte = char(1 + random.bounded(255));
    QLocalSocket flood;

    const auto served = [](const QByteArray &path) {
        QLocalSocket client;
        client.connectToServer(TraceFileReceiver::serverPath());
        QVERIFY(client.waitForConnected());
        client.write(TraceFileReceiver::encodeMessage(path));
        QTRY_COMPARE(client.bytesAvailable(), 1);
        QCOMPARE(client.readAll(), QByteArray("\1"));
    };
    WarningBoxes boxes({
        [&](QMessageBox &box) {
            // The first block's box: the rest of the flood waits.
            QVERIFY(flood.bytesToWrite() > 0);
            served("missing.trace");
            QVERIFY(box.detailedText().contains(QStringLiteral("missing.trace")));
            served(QFile::encodeName(good));
            QCOMPARE(tracer.window()->nodeViews().size(), 1);
            QCOMPARE(handled.size(), 2);
        },
        [&](QMessageBox &) {
            // The second block's box, once the first was closed.
            QCOMPARE(handled.size(), 3);
            flood.abort();
        },
    });

    flood.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(flood.waitForConnected());
    flood.write(garbage);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.answered >= 2, 30000);
    QCOMPARE(boxes.mostOpenAtOnce, 1);

    int handledSince = 0;
    connect(tracer.receiver(), &TraceFileReceiver::addNodeFromReceiver, this, [&] { ++handledSince; });
    nextClientIsServed(handledSince);
    QCOMPARE(boxes.mostOpenAtOnce, 1);
}

void TestReceiver::idleClientsBeyondTheBoundAreClosedOldestFirst()
{
    constexpr int Beyond = 4;
    TraceFileReceiver running;
    int handled = 0;
    connect(&running, &TraceFileReceiver::addNodeFromReceiver, this, [&] { ++handled; });
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    connectIdleClients(idle, TraceFileReceiver::MaxClients + Beyond);
    // The next client takes the place of one more.
    nextClientIsServed(handled);
    for (int i = 0; i <= Beyond; ++i)
        QTRY_COMPARE(idle.at(i)->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(idle.back()->state(), QLocalSocket::ConnectedState);
    QVERIFY(running.isListening());
}

void TestReceiver::descriptorsRunningOut_data()
{
    QTest::addColumn<int>("idleClients");

    // Served at once: the oldest idle client makes room.
    QTest::newRow("an idle client to close") << 2;
    // Served once the viewer has descriptors again.
    QTest::newRow("no client to close") << 0;
}

void TestReceiver::descriptorsRunningOut()
{
    QFETCH(int, idleClients);
    TraceFileReceiver running;
    int handled = 0;
    connect(&running, &TraceFileReceiver::addNodeFromReceiver, this, [&] { ++handled; });
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    connectIdleClients(idle, idleClients);
    // Served after the idle ones connected: they were taken in before it.
    if (idleClients > 0)
        nextClientIsServed(handled);
    const int before = handled;
    RawClient client;
    {
        DescriptorsUsedUp usedUp;
        QVERIFY(usedUp.full());
        QVERIFY(client.send("limit.trace"));
        if (idleClients > 0) {
            QTRY_COMPARE(handled, before + 1);
            QTRY_COMPARE(client.answer(), QByteArray("\1"));
            QTRY_COMPARE(idle.front()->state(), QLocalSocket::UnconnectedState);
        } else {
            QTest::qWait(2 * LocalSocketListener::CheckInterval);
            QCOMPARE(handled, before);
        }
        // Still listening at the limit.
        QVERIFY(running.isListening());
        QVERIFY(QFileInfo::exists(TraceFileReceiver::serverPath()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(handled, before + 1, CheckTimeout);
    QTRY_COMPARE(client.answer(), QByteArray("\1"));
    nextClientIsServed(handled);
}

void TestReceiver::removedSocketFileIsMadeAgain()
{
    TraceFileReceiver running;
    int handled = 0;
    connect(&running, &TraceFileReceiver::addNodeFromReceiver, this, [&] { ++handled; });
    QVERIFY(QFile::remove(TraceFileReceiver::serverPath()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TraceFileReceiver::serverPath()), CheckTimeout);
    QVERIFY(running.isListening());
    nextClientIsServed(handled);
}

QTEST_MAIN(TestReceiver)
#include "tst_receiver.moc"
