#include "shellfixture.h"
#include "tessaryprocess.h"
#include "tracefilereceiver.h"
#include "tracefiles.h"
#include "tracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {

const QString Program = QStringLiteral(TESSARY_EXECUTABLE);
const QByteArray Secret = "secret-that-must-not-leak";

// Connections that end without a message, as a careless or hostile client
// opens them.
constexpr int EmptyConnections = 50;
// Less than a message: the receiver waits for the rest, which never comes.
constexpr int PartialBlockSize = 300;
constexpr char Handled = '\1';

// A document whose node name grows to about 10^11 bytes through nested
// entities ("billion laughs").
QByteArray entityExpansion()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE node [\n<!ENTITY e0 \"laughlaughlaugh\">\n";
    for (int level = 1; level <= 10; ++level) {
        QByteArray references;
        for (int i = 0; i < 10; ++i)
            references += "&e" + QByteArray::number(level - 1) + ';';
        text += "<!ENTITY e" + QByteArray::number(level) + " \"" + references + "\">\n";
    }
    return text + "]>\n<node id=\"1\" name=\"&e10;\"><tasks/><hubs/></node>\n";
}

// A document that refers to another file of this machine through an
// external entity, used where `use` says ("attribute", "content" or a
// parameter entity in the document type).
QByteArray externalEntity(const QString &secretPath, const QByteArray &use)
{
    const QByteArray url = QUrl::fromLocalFile(secretPath).toEncoded();
    const QByteArray head = "<?xml version=\"1.0\"?>\n<!DOCTYPE node [\n";
    if (use == "parameter")
        return head + "<!ENTITY % x SYSTEM \"" + url + "\">\n%x;\n]>\n"
               + "<node id=\"1\" name=\"n\"><tasks/><hubs/></node>\n";
    const QByteArray entity = "<!ENTITY x SYSTEM \"" + url + "\">\n]>\n";
    if (use == "attribute")
        return head + entity + "<node id=\"1\" name=\"&x;\"><tasks/><hubs/></node>\n";
    return head + entity + "<node id=\"1\" name=\"n\">&x;<tasks/><hubs/></node>\n";
}

QJsonObject exportDocument(const QByteArray &output)
{
    return QJsonDocument::fromJson(output).object();
}

}

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void hostileFilesThroughTheExport_data();
    void hostileFilesThroughTheExport();
    void receiverOutlastsBrokenClients();
    void hostilePathsThroughTheReceiver_data();
    void hostilePathsThroughTheReceiver();

private:
    ShellEnvironment m_environment;
};

void TestHostileInput::hostileFilesThroughTheExport_data()
{
    // kind: what the path names; content: the file's text, or for an
    // external entity where the document uses it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");   // the start of the one reason given; empty: loaded

    const QString unreadable = QStringLiteral("Tracefile 'hostile.trace' can't be read: ");
    QTest::newRow("entity expansion")
        << "file" << entityExpansion() << 1
        << unreadable + "limit on input amplification factor (from DTD and entities) breached\nLine: ";
    QTest::newRow("external entity in an attribute")
        << "external" << QByteArray("attribute") << 1
        << unreadable + "reference to external entity in attribute\nLine: 5, column: ";
    // Not read, so it adds nothing: the rest of the document loads.
    QTest::newRow("external entity in the content") << "external" << QByteArray("content") << 0 << "";
    QTest::newRow("external parameter entity") << "external" << QByteArray("parameter") << 0 << "";
    QTest::newRow("FIFO without a writer") << "fifo" << QByteArray() << 1
                                           << "Tracefile 'hostile.trace' is not a regular file.";
    QTest::newRow("directory") << "directory" << QByteArray() << 1
                               << "Tracefile 'hostile.trace' is not a regular file.";
    QTest::newRow("endless device") << "device" << QByteArray() << 1 << "Tracefile 'zero' is not a regular file.";
}

void TestHostileInput::hostileFilesThroughTheExport()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    TraceFiles::write(dir, QStringLiteral("secret.txt"), Secret);
    QString path = dir.filePath(QStringLiteral("hostile.trace"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("hostile.trace")));
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("external")) {
        TraceFiles::write(dir, QStringLiteral("hostile.trace"), externalEntity(secretPath, content));
    } else {
        TraceFiles::write(dir, QStringLiteral("hostile.trace"), content);
    }

    // The program ends by itself (it neither hangs on the FIFO nor reads the
    // device for ever) and says why it refused the file.
    const TessaryProcess::Outcome outcome =
        TessaryProcess::run(Program, {QStringLiteral("--export"), QStringLiteral("-"), path}, dir.path(), dir.path());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY(!outcome.standardOutput.contains(Secret));
    const QJsonObject document = exportDocument(outcome.standardOutput);
    const QJsonArray errors = document.value(QStringLiteral("errors")).toArray();
    if (error.isEmpty()) {
        QVERIFY(errors.isEmpty());
        QCOMPARE(document.value(QStringLiteral("projects")).toArray().size(), 1);
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).toString().startsWith(error), qPrintable(errors.at(0).toString()));
        QVERIFY(document.value(QStringLiteral("projects")).toArray().isEmpty());
    }
}

void TestHostileInput::receiverOutlastsBrokenClients()
{
    // The real program, as a user runs it, with its receiver in a runtime
    // directory of its own.
    QTemporaryDir sandbox;
    const QString trace = TraceFiles::write(sandbox, QStringLiteral("Fennic_Node1.trace"), nodeDocument(1));
    QProcess tessary;
    QProcessEnvironment environment = TessaryProcess::environment(sandbox.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tessary.setProcessEnvironment(environment);
    tessary.setWorkingDirectory(sandbox.path());
    tessary.start(Program, QStringList());
    QVERIFY(tessary.waitForStarted());
    const QString socketPath = QDir(sandbox.path()).filePath(QLatin1String(TraceFileReceiver::Name));
    auto connectClient = [&socketPath](QLocalSocket &client) {
        client.connectToServer(socketPath);
        return client.waitForConnected(TessaryProcess::FinishLimitMs);
    };
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath), TessaryProcess::FinishLimitMs);

    // Only its user can reach it (the directory is private already: Qt
    // takes no runtime directory that others can enter).
    struct stat socketStatus;
    QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &socketStatus), 0);
    QVERIFY(S_ISSOCK(socketStatus.st_mode));
    QCOMPARE(socketStatus.st_mode & (S_IRWXG | S_IRWXO), 0u);

    for (int i = 0; i < EmptyConnections; ++i) {
        QLocalSocket client;
        QVERIFY(connectClient(client));
        client.disconnectFromServer();
    }
    {
        QLocalSocket partial;
        QVERIFY(connectClient(partial));
        partial.write(TraceFileReceiver::encodeMessage(QFile::encodeName(trace)).left(PartialBlockSize));
        QVERIFY(partial.waitForBytesWritten());
        partial.disconnectFromServer();
    }
    // One that stays open with half a message does not hold up the others.
    QLocalSocket stalled;
    QVERIFY(connectClient(stalled));
    stalled.write(QByteArray(PartialBlockSize, 'x'));
    QVERIFY(stalled.waitForBytesWritten());

    QLocalSocket client;
    QVERIFY(connectClient(client));
    client.write(TraceFileReceiver::encodeMessage(QFile::encodeName(trace)));
    QVERIFY(client.waitForBytesWritten());
    QVERIFY(client.waitForReadyRead(TessaryProcess::FinishLimitMs));
    QCOMPARE(client.read(1), QByteArray(1, Handled));
    QCOMPARE(tessary.state(), QProcess::Running);

    tessary.kill();
    QVERIFY(tessary.waitForFinished());
}

void TestHostileInput::hostilePathsThroughTheReceiver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("FIFO without a writer") << "fifo" << "Tracefile 'hostile.trace' is not a regular file.";
    QTest::newRow("directory") << "directory" << "Tracefile 'hostile.trace' is not a regular file.";
    QTest::newRow("missing file") << "missing" << "Tracefile 'hostile.trace' is not exist.";
}

void TestHostileInput::hostilePathsThroughTheReceiver()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.trace"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("hostile.trace")));

    // The running viewer, its failures collected instead of shown.
    ShellEnvironment::clearSettings();
    Tracer tracer;
    QStringList messages;
    tracer.setMessageSink([&messages](const QString &text) { messages.append(text); });
    QVERIFY(tracer.start(qobject_cast<QApplication *>(QCoreApplication::instance())));
    QVERIFY(tracer.receiver()->isListening());

    QLocalSocket client;
    client.connectToServer(TraceFileReceiver::serverPath());
    QVERIFY(client.waitForConnected());
    client.write(TraceFileReceiver::encodeMessage(QFile::encodeName(path)));
    // Refused with its reason, answered, and the receiver goes on.
    QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), 1, TessaryProcess::FinishLimitMs);
    QCOMPARE(client.read(1), QByteArray(1, Handled));
    QCOMPARE(messages, QStringList{message});
    QVERIFY(tracer.projects().isEmpty());
    QVERIFY(tracer.receiver()->isListening());

    const QString good = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), nodeDocument(1));
    client.write(TraceFileReceiver::encodeMessage(QFile::encodeName(good)));
    QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), 1, TessaryProcess::FinishLimitMs);
    QCOMPARE(tracer.projects().size(), 1);
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
