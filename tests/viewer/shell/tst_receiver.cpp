#include "shellfixture.h"

#include "node.h"
#include "project.h"
#include "tracefilereceiver.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

private:
    // After a first message was handled (handled == 1): the receiver still
    // serves, and the next client gets its message through and its
    // acknowledgement back.
    void nextClientIsServed(const int &handled);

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
    QLocalSocket next;
    next.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(next.waitForConnected());
    next.write(TraceFileReceiver::encodeMessage("next.trace"));
    QTRY_COMPARE(handled, 2);
    QTRY_COMPARE(next.bytesAvailable(), 1);
    QCOMPARE(next.readAll(), QByteArray("\1"));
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

QTEST_MAIN(TestReceiver)
#include "tst_receiver.moc"
