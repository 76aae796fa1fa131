/*
 * Tests HelpLauncher: the order in which collectionPath() searches directories around a program
 * directory for the help collection, the error box shown when the manual action finds none, and
 * the life of the help viewer process. showHelp() starts the viewer once with the collection and
 * remote control enabled, writes each command to its standard input, and starts a new process once
 * the previous one has ended.
 */
#include "shellfixture.h"

#include "helplauncher.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void collectionPath_data();
    void collectionPath();
    void missingCollectionShowsTheBox();
    void helpViewerStartsOnceAndGetsCommands();

private:
    // Creates the parent directories and an empty file; a file that can't be opened is recorded as
    // a failure.
    static void touch(const QString &path);

    ShellEnvironment m_environment;
};

void TestHelp::touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestHelp::collectionPath_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("expected");
    // Whether a collection exists in the installed layout, beside the program, or in the data
    // directory, and which path must win.
    QTest::addColumn<bool>("inDataDirectory");

    // An empty expected path means no collection exists and collectionPath() must return a null
    // QString.
    QTest::newRow("none") << false << false << "" << false;
    QTest::newRow("beside the program only") << false << true << "bin/Fennic.qhc" << false;
    QTest::newRow("installed only") << true << false << "bin/../targets/share/doc/Fennic.qhc" << false;
    QTest::newRow("both: the installed one") << true << true << "bin/../targets/share/doc/Fennic.qhc" << false;
    QTest::newRow("data directory only") << false << false << "bin/../share/tessary/Fennic.qhc" << true;
    QTest::newRow("data directory and beside: the data directory")
        << false << true << "bin/../share/tessary/Fennic.qhc" << true;
    // Together the rows give the precedence: the targets layout over the data directory, the data
    // directory over the program's own directory.
    QTest::newRow("targets layout before the data directory")
        << true << false << "bin/../targets/share/doc/Fennic.qhc" << true;
}

void TestHelp::collectionPath()
{
    QFETCH(bool, installed);
    QFETCH(bool, beside);
    QFETCH(QString, expected);
    QFETCH(bool, inDataDirectory);

    QTemporaryDir dir;
    // bin always exists, since the searched paths are built from it, including those through
    // "bin/..".
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    if (installed)
        touch(dir.filePath(QStringLiteral("targets/share/doc/Fennic.qhc")));
    if (inDataDirectory)
        touch(dir.filePath(QStringLiteral("share/tessary/Fennic.qhc")));
    if (beside)
        touch(dir.filePath(QStringLiteral("bin/Fennic.qhc")));
    // The expected paths keep "bin/.." as written, so the result is compared without normalising
    // it.
    QCOMPARE(HelpLauncher::collectionPath(dir.filePath(QStringLiteral("bin"))),
             expected.isEmpty() ? QString() : dir.filePath(expected));
}

void TestHelp::missingCollectionShowsTheBox()
{
    // The test program's directory holds no manual: F1 ends in the box.
    ShellFixture shell;
    QString shown;
    // The callback handles the next modal dialog; it records title, text and whether the icon is
    // Critical, then clicks Ok so trigger() can return.
    answerNextModal([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        shown = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                + QString::number(box->icon() == QMessageBox::Critical);
        box->button(QMessageBox::Ok)->click();
    });
    shell.window->findChild<QAction *>(QStringLiteral("action_Manual"))->trigger();
    QCOMPARE(shown, QStringLiteral("Tessary|Help files are not found.|1"));
}

void TestHelp::helpViewerStartsOnceAndGetsCommands()
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Fennic.qhc")));
    // A stand-in help viewer that records its arguments and its input.
    const QString program = dir.filePath(QStringLiteral("viewer.sh"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script appends its arguments to "arguments", then replaces itself with cat, which
        // copies everything sent to its standard input into "input" until the input closes.
        script.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/arguments\"\nexec cat > \"$(dirname \"$0\")/input\"\n");
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    HelpLauncher launcher(dir.path(), program);
    // The explicit lengths keep the NUL bytes inside each command, which constructing from a plain
    // C string would cut off.
    const QByteArray command("setSource qthelp://org.fennic.tessary/doc/index.html\0", 54);
    QVERIFY(launcher.showHelp(command));
    const qint64 firstProcess = launcher.process()->processId();
    QVERIFY(launcher.showHelp(QByteArray("setSource x\0", 12)));
    QCOMPARE(launcher.process()->processId(), firstProcess);

    // Closing the write channel ends cat, so the viewer exits and both recorded files are complete
    // before being read.
    launcher.process()->closeWriteChannel();
    QVERIFY(launcher.process()->waitForFinished(10000));
    QFile arguments(dir.filePath(QStringLiteral("arguments")));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(arguments.readAll(), "-collectionFile " + QFile::encodeName(dir.filePath(QStringLiteral("Fennic.qhc")))
                                      + " -enableRemoteControl\n");
    QFile input(dir.filePath(QStringLiteral("input")));
    QVERIFY(input.open(QIODevice::ReadOnly));
    // Both commands must arrive in the order sent, each with its NUL bytes intact.
    QCOMPARE(input.readAll(), command + QByteArray("setSource x\0", 12));

    // The viewer has ended: the next request starts it again.
    QVERIFY(launcher.showHelp(command));
    QVERIFY(launcher.process()->processId() != firstProcess);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
