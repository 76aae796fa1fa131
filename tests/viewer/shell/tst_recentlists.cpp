/*
 * Drives the main window through ShellFixture to check the recent-nodes and recent-projects menus.
 * Covered cases are opening, refused and failed opens, limit changes, restarts, reopening from a
 * menu and the open dialog's start directory. Settings are cleared before each test, so every
 * fixture starts with empty lists. After six opens the nodes menu shows five entries. Each menu
 * entry is one action whose text is the full path, the most recent first. The projects menu lists
 * the directories of opened files.
 */
#include "shellfixture.h"

#include "project.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

class TestRecentLists : public QObject
{
    Q_OBJECT

private slots:
    // Without native dialogs QFileDialog is an ordinary widget, so answerNextModal can cast and
    // drive it.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    // Clearing before every test keeps one test's recent lists and limits from reaching the next.
    void init() { ShellEnvironment::clearSettings(); }

    void openingFillsBothListsMostRecentFirst();
    void limitDropsTheOldestEntry();
    void lowerLimitCutsAtOnce_data();
    void lowerLimitCutsAtOnce();
    void listsKeptAcrossRestart();
    void reopeningFromTheRecentMenu();
    void openDialogStartsAtTheMostRecentFile_data();
    void openDialogStartsAtTheMostRecentFile();

private:
    static QStringList texts(const QMenu *menu);

    ShellEnvironment m_environment;
};

// Menu texts in action order, which is the list order, most recent first.
QStringList TestRecentLists::texts(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->text());
    return result;
}

void TestRecentLists::openingFillsBothListsMostRecentFirst()
{
    ShellFixture shell;
    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1));
    const QString b = TraceFiles::write(dir, QStringLiteral("b.trace"), nodeDocument(2));

    shell.window->openAndView(a, Tracer::FROM_TRACER);
    shell.window->openAndView(b, Tracer::FROM_TRACER);
    QCOMPARE(texts(shell.window->recentNodesMenu()), (QStringList{b, a}));
    // Both files share one directory, so the projects menu holds that directory once.
    QCOMPARE(texts(shell.window->recentProjectsMenu()), QStringList(dir.path()));

    // Refused while loaded: neither list changes.
    shell.window->openAndView(a, Tracer::FROM_TRACER);
    // The refused reopen of a does not move a to the top either; the order stays b, a.
    QCOMPARE(shell.messages, QStringList(QStringLiteral("Tracefile 'a.trace' already is opened as Node.")));
    QCOMPARE(texts(shell.window->recentNodesMenu()), (QStringList{b, a}));

    // A file that failed to open enters no list.
    shell.window->openAndView(dir.filePath(QStringLiteral("gone.trace")), Tracer::FROM_TRACER);
    QCOMPARE(texts(shell.window->recentNodesMenu()), (QStringList{b, a}));
    QCOMPARE(shell.window->nodeViews().size(), 1);
}

void TestRecentLists::limitDropsTheOldestEntry()
{
    ShellFixture shell;
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 1; i <= 6; ++i) {
        // Prepending keeps paths in the same newest-first order as the menu. After six opens
        // paths.mid(0, 5) is n6..n2, so n1 is the entry expected to be gone.
        paths.prepend(TraceFiles::write(dir, QStringLiteral("n%1.trace").arg(i), nodeDocument(i)));
        shell.window->openAndView(paths.first(), Tracer::FROM_TRACER);
    }
    QCOMPARE(texts(shell.window->recentNodesMenu()), paths.mid(0, 5));

    // Choosing a listed file only moves it to the top.
    const QString third = paths.at(2);
    // Removing the first project unloads its file, so the next open is not refused as already
    // opened.
    shell.tracer->removeProject(shell.tracer->projects().first().data());
    shell.window->openAndView(third, Tracer::FROM_TRACER);
    // With paths n6, n5, n4, n3, n2, the third is n4. Reopening it moves it to the top and keeps
    // the other four: n4, n6, n5, n3, n2.
    QCOMPARE(texts(shell.window->recentNodesMenu()),
             (QStringList{third, paths.at(0), paths.at(1), paths.at(3), paths.at(4)}));
}

void TestRecentLists::lowerLimitCutsAtOnce_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("entriesAfterCut");
    QTest::addColumn<int>("entriesAfterOpening");

    QTest::newRow("two") << 2 << 2 << 2;
    // A limit of zero empties the menu at once and keeps it empty after the next open.
    QTest::newRow("none") << 0 << 0 << 0;
}

void TestRecentLists::lowerLimitCutsAtOnce()
{
    QFETCH(int, limit);
    QFETCH(int, entriesAfterCut);
    QFETCH(int, entriesAfterOpening);

    ShellFixture shell;
    QTemporaryDir dir;
    for (int i = 1; i <= 5; ++i)
        shell.window->openAndView(TraceFiles::write(dir, QStringLiteral("n%1.trace").arg(i), nodeDocument(i)), Tracer::FROM_TRACER);
    const QStringList before = texts(shell.window->recentNodesMenu());

    // The new limit goes into the store first, then the tracer is told which setting id changed;
    // the cut must happen then, before any file is opened.
    QSettings().setValue(QStringLiteral("settings/recent_nodes_max_count"), limit);
    shell.tracer->notifySettingsChanged({QStringLiteral("recent_nodes_max_count")});
    QCOMPARE(texts(shell.window->recentNodesMenu()), before.mid(0, entriesAfterCut));
    // The projects menu still holds its single directory, so the node limit does not touch it.
    QCOMPARE(shell.window->recentProjectsMenu()->actions().size(), 1);

    shell.window->openAndView(TraceFiles::write(dir, QStringLiteral("n6.trace"), nodeDocument(6)), Tracer::FROM_TRACER);
    // Opening a sixth file after the cut keeps the menu at the lowered size instead of growing it.
    QCOMPARE(shell.window->recentNodesMenu()->actions().size(), entriesAfterOpening);
}

void TestRecentLists::listsKeptAcrossRestart()
{
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1));
    const QString x = TraceFiles::write(other, QStringLiteral("x.trace"), nodeDocument(1));
    {
        ShellFixture shell;
        shell.window->openAndView(a, Tracer::FROM_TRACER);
        shell.window->openAndView(x, Tracer::FROM_TRACER);
    }
    QSettings settings;
    // The stored array uses the same name and per-entry key that RecentList is built with, index 0
    // being the newest.
    QCOMPARE(settings.beginReadArray(QStringLiteral("application/recent_nodes")), 2);
    settings.setArrayIndex(0);
    QCOMPARE(settings.value(QStringLiteral("node")).toString(), x);
    settings.endArray();

    ShellFixture restarted;
    QCOMPARE(texts(restarted.window->recentNodesMenu()), (QStringList{x, a}));
    // The directories come back newest first: x was opened last, so its directory leads.
    QCOMPARE(texts(restarted.window->recentProjectsMenu()), (QStringList{other.path(), dir.path()}));
}

void TestRecentLists::reopeningFromTheRecentMenu()
{
    ShellFixture shell;
    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1));
    const QString b = TraceFiles::write(dir, QStringLiteral("b.trace"), nodeDocument(2));
    shell.window->openAndView(a, Tracer::FROM_TRACER);
    shell.window->openAndView(b, Tracer::FROM_TRACER);
    // Unloading the first project lets a be opened again through the menu.
    shell.tracer->removeProject(shell.tracer->projects().first().data());

    QAction *entryA = shell.window->recentNodesMenu()->actions().last();
    // Emitting the menu's triggered signal with the last action, which is the oldest entry a,
    // stands for the user choosing it.
    emit shell.window->recentNodesMenu()->triggered(entryA);
    QCOMPARE(texts(shell.window->recentNodesMenu()), (QStringList{a, b}));
    // The reopened file went into a project as a single node.
    QCOMPARE(shell.tracer->projects().first()->nodes().size(), 1);

    // A vanished file reports itself and stays listed.
    QFile::remove(b);
    emit shell.window->recentNodesMenu()->triggered(shell.window->recentNodesMenu()->actions().last());
    // b was deleted, so opening it from the menu fails with this message while its entry keeps its
    // place at the bottom.
    QCOMPARE(shell.messages, QStringList(QStringLiteral("Tracefile 'b.trace' is not exist.")));
    QCOMPARE(texts(shell.window->recentNodesMenu()), (QStringList{a, b}));
}

void TestRecentLists::openDialogStartsAtTheMostRecentFile_data()
{
    QTest::addColumn<bool>("withRecentFile");

    QTest::newRow("first start") << false;
    QTest::newRow("after opening a file") << true;
}

void TestRecentLists::openDialogStartsAtTheMostRecentFile()
{
    QFETCH(bool, withRecentFile);

    ShellFixture shell;
    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1));
    const QString b = TraceFiles::write(dir, QStringLiteral("b.trace"), nodeDocument(2));
    if (withRecentFile)
        shell.window->openAndView(a, Tracer::FROM_TRACER);

    QString shownDirectory;
    QStringList filters;
    QString caption;
    // The callback records what the dialog shows, picks b and accepts, so trigger() below returns
    // with b opened.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        shownDirectory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        caption = dialog->windowTitle();
        dialog->selectFile(b);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    shell.window->findChild<QAction *>(QStringLiteral("action_OpenNode"))->trigger();

    QCOMPARE(caption, QStringLiteral("Open Tracefiles"));
    QCOMPARE(filters, QStringList(QStringLiteral("Tracefiles (*.trace *.trace2)")));
    // The dialog starts in the directory of the most recent file, or in the application directory
    // when the list is empty.
    QCOMPARE(shownDirectory, withRecentFile ? dir.path() : QDir(QCoreApplication::applicationDirPath()).absolutePath());
    // The file chosen in the dialog goes to the top of the nodes menu like any other opened file.
    QCOMPARE(shell.window->recentNodesMenu()->actions().first()->text(), b);
}

QTEST_MAIN(TestRecentLists)
#include "tst_recentlists.moc"
