/*
 * Checks that opening a trace file shows an application-modal progress dialog only when the
 * simulated read rate makes the load slow. Each data row sets a bytes-per-second rate on
 * LoadProgress and installs a DialogWatcher on the application around openAndView. It then
 * compares the labels and modality the watcher saw, checks that no progress dialog is left under
 * the window, and checks that the file became one project.
 */
#include "shellfixture.h"

#include "loadprogress.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QProgressDialog>
#include <QTest>

// Records the progress dialogs shown while a file is opened.
class DialogWatcher : public QObject
{
public:
    // Label text of each progress dialog at the moment it is shown, in order; stays empty if none
    // appears.
    QStringList labels;
    bool modal = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            labels.append(dialog->labelText());
            modal = dialog->windowModality() == Qt::ApplicationModal;
        }
        // Returning false lets the Show event go on to the dialog, so the watcher only observes.
        return false;
    }
};

class TestLoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void dialogForSlowReadsOnly_data();
    void dialogForSlowReadsOnly();

private:
    ShellEnvironment m_environment;
};

void TestLoadProgress::dialogForSlowReadsOnly_data()
{
    QTest::addColumn<double>("bytesPerSecond");
    QTest::addColumn<bool>("shown");

    // The file is about 1.5 kB: at 1 kB/s it takes longer than half a second.
    QTest::newRow("slow") << 1000.0 << true;
    // At 100 MB/s the same 1.5 kB reads in microseconds, well under the half second.
    QTest::newRow("fast") << 100.0e6 << false;
}

void TestLoadProgress::dialogForSlowReadsOnly()
{
    QFETCH(double, bytesPerSecond);
    QFETCH(bool, shown);

    ShellFixture shell;
    QTemporaryDir dir;
    const QString path = TraceFiles::write(dir, QStringLiteral("slow.trace"), nodeDocument(1));
    // Set before openAndView, so that this row's read is paced at this row's rate.
    LoadProgress::setBytesPerSecond(bytesPerSecond);
    DialogWatcher watcher;
    // Installed on qApp only while the file opens, so only dialogs shown by this open are
    // recorded; it is removed before the watcher goes out of scope.
    qApp->installEventFilter(&watcher);
    shell.window->openAndView(path, Tracer::FROM_TRACER);
    qApp->removeEventFilter(&watcher);

    QCOMPARE(watcher.labels, shown ? QStringList(QStringLiteral("Loading slow.trace ...")) : QStringList());
    QCOMPARE(watcher.modal, shown);
    // The dialog is gone once the file is read.
    QVERIFY(!shell.window->findChild<QProgressDialog *>());
    QCOMPARE(shell.tracer->projects().size(), 1);
}

QTEST_MAIN(TestLoadProgress)
#include "tst_loadprogress.moc"
