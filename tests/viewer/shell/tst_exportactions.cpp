/*
 * Drives the main window through a ShellFixture to check the export actions and the
 * timing-statistics windows. Each test starts from cleared settings, a freshly shown window and an
 * empty temporary directory. open() copies a fixture trace into that directory, opens it as the
 * tracer would, and finds its Node through the project keyed by the directory's absolute path, so
 * every fixture opened in one test joins the same project. The tests then trigger actions or call
 * the window's export and statistics methods, and inspect the files, child windows and selections
 * that result.
 */
#include "shellfixture.h"

#include "csvtext.h"
#include "histogramview.h"
#include "itemtree.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "smartmenu.h"
#include "timingstatsmodel.h"
#include "timingstatswindow.h"
#include "traceeventrules.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMenu>
#include <QTableView>
#include <QTest>

// File > Export and the Timing Statistics windows as the main window
// offers them, on the demo's two nodes.
class TestExportActions : public QObject
{
    Q_OBJECT

private slots:
    // Settings are cleared before the fixture is built, so each test starts from the same defaults
    // whatever earlier runs stored.
    void init();
    void cleanup();

    void exportActionsFollowTheViews();
    void exportsWriteTheActiveView();
    void failedExportLeavesTheFileAsItWas();
    void oneTimingStatsWindowPerNode();
    void timingStatsKeyTakesTheViewsNode_data();
    void timingStatsKeyTakesTheViewsNode();
    void longestSliceIsShownInTheView();

private:
    // Looks the action up by objectName among the window's children; yields nullptr when no action
    // carries that name.
    QAction *action(const char *name) const { return m_shell->window->findChild<QAction *>(QLatin1String(name)); }
    // Returns nullptr when the fixture can't be copied or no project or node matches after
    // opening.
    Node *open(const QString &name);
    // Reads a file from the temporary directory; a missing or unreadable file gives an empty
    // array.
    QByteArray read(const QString &name) const;

    ShellEnvironment m_environment;
    // Rebuilt in init() and destroyed in cleanup(), so no window, view or project survives from
    // one test to the next.
    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExportActions::init()
{
    ShellEnvironment::clearSettings();
    m_shell = std::make_unique<ShellFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Sub-windows become active only in a shown window.
    m_shell->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell->window.get()));
}

void TestExportActions::cleanup()
{
    // The window goes first, while the files it opened from the temporary directory still exist.
    m_shell.reset();
    m_dir.reset();
}

Node *TestExportActions::open(const QString &name)
{
    const QString path = m_dir->filePath(name);
    // A fixture already copied is reused, so opening the same name twice in one test doesn't
    // depend on QFile::copy, which won't overwrite an existing file.
    if (!QFile::exists(path) && !QFile::copy(TraceFiles::fixture(name), path))
        return nullptr;
    m_shell->window->openAndView(path, Tracer::FROM_TRACER);
    // Projects are keyed by absolute directory path; both fixtures copied into m_dir resolve to
    // one project here.
    const auto project = m_shell->tracer->projects().value(QFileInfo(path).absolutePath());
    return project ? project->nodes().value(name).data() : nullptr;
}

QByteArray TestExportActions::read(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestExportActions::exportActionsFollowTheViews()
{
    // mid(1) drops action_Export, so the Export menu must hold exactly the three format actions in
    // this order, while all four share one enabled state.
    const QList<QAction *> exports{action("action_Export"), action("action_ExportTraceEvent"),
                                   action("action_ExportCsv"), action("action_ExportImage")};
    QCOMPARE(m_shell->window->exportMenu()->actions(), exports.mid(1));
    for (const QAction *each : exports)
        QVERIFY(!each->isEnabled());
    QVERIFY(open(QStringLiteral("Fennic_Node1.trace")));
    for (const QAction *each : exports)
        QVERIFY(each->isEnabled());
    action("action_CloseView")->trigger();
    // Closing the view only schedules its deletion; delivering the DeferredDelete events destroys
    // it now, so the last check sees the state with no view left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QAction *each : exports)
        QVERIFY(!each->isEnabled());
}

// Both nodes in the project's view: the Trace Event file has both
// processes and follows the format's rules; the CSV holds the list of the
// current node; the image is the view's.
void TestExportActions::exportsWriteTheActiveView()
{
    Node *node0 = open(QStringLiteral("Fennic_Node0.trace"));
    Node *node1 = open(QStringLiteral("Fennic_Node1.trace"));
    QVERIFY(node0 && node1);
    TracerWindow &window = *m_shell->window;

    // The Trace Event export covers every node in the active view; the file must obey
    // TraceEventRules, which reports an empty list when nothing is broken.
    QVERIFY(window.exportTraceEvents(m_dir->filePath(QStringLiteral("out.json"))));
    const QJsonArray events =
        QJsonDocument::fromJson(read(QStringLiteral("out.json"))).object().value(QStringLiteral("traceEvents")).toArray();
    QCOMPARE(TraceEventRules::violations(events), QStringList());
    QStringList processes;
    // Only process_name metadata events are collected; their order must follow the order the nodes
    // were opened, node0 then node1.
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        if (event.value(QStringLiteral("name")).toString() == QLatin1String("process_name"))
            processes << event.value(QStringLiteral("args")).toObject().value(QStringLiteral("name")).toString();
    }
    QCOMPARE(processes, (QStringList{node0->title(), node1->title()}));

    QVERIFY(window.exportEventList(m_dir->filePath(QStringLiteral("out.csv"))));
    const CsvText::Table table = CsvText::parse(read(QStringLiteral("out.csv")));
    QCOMPARE(table.error, QString());
    // node1, opened last, is the node whose list is written: one header row plus one row per
    // event, with the node's title in the first cell of row 1.
    QCOMPARE(table.rows.size(), 1 + int(node1->events().size()));
    QCOMPARE(table.rows.at(1).first(), node1->title());

    // PNG and SVG go through the same call, the suffix choosing the format; only a non-empty file
    // is checked.
    for (const QString &name : {QStringLiteral("out.png"), QStringLiteral("out.svg")}) {
        QVERIFY(window.exportImage(m_dir->filePath(name)));
        QVERIFY(QFileInfo(m_dir->filePath(name)).size() > 0);
    }
}

void TestExportActions::failedExportLeavesTheFileAsItWas()
{
    QVERIFY(open(QStringLiteral("Fennic_Node1.trace")));
    // The "missing" subdirectory is never created, so the file can't be opened; the call must
    // return false and leave no file behind.
    QVERIFY(!m_shell->window->exportTraceEvents(m_dir->filePath(QStringLiteral("missing/out.json"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing/out.json"))));
}

void TestExportActions::oneTimingStatsWindowPerNode()
{
    Node *node0 = open(QStringLiteral("Fennic_Node0.trace"));
    Node *node1 = open(QStringLiteral("Fennic_Node1.trace"));
    TracerWindow &window = *m_shell->window;
    TimingStatsWindow *first = window.showTimingStats(node1);
    QCOMPARE(first->node(), node1);
    // Asking again for the same node returns the window already open; another node gets a window
    // of its own.
    QCOMPARE(window.showTimingStats(node1), first);
    QVERIFY(window.showTimingStats(node0) != first);

    // The action opens the current node's.
    m_shell->tracer->setCurrentItem(node0, TracerItem::NODE, 0, 0);
    // node0's window already exists from the line above, so the action reuses it and the count
    // stays 2.
    action("action_TimingStats")->trigger();
    QCOMPARE(window.findChildren<TimingStatsWindow *>().size(), 2);
}

void TestExportActions::timingStatsKeyTakesTheViewsNode_data()
{
    // Each row runs the test once, without and with an event row selected in the view.
    QTest::addColumn<bool>("eventSelected");
    QTest::newRow("nothing chosen in the tree") << false;
    QTest::newRow("an event selected in the list") << true;
}

// Opened as from the command line, the Node group stays hidden; Ctrl+T still
// opens the statistics of the view's current node.
void TestExportActions::timingStatsKeyTakesTheViewsNode()
{
    QFETCH(bool, eventSelected);
    Node *node1 = open(QStringLiteral("Fennic_Node1.trace"));
    QVERIFY(node1);
    TracerWindow &window = *m_shell->window;
    // The tree's root is made current, so no node is current in the tree and the shortcut has to
    // take its node from the view.
    window.itemTree()->setCurrentItem(window.treeRoot());
    NodeViewWindow *view = window.nodeViews().first();
    if (eventSelected)
        view->eventList()->selectRow(3);
    // The Node group stays disabled, yet the shortcut must still act.
    QVERIFY(!window.smartMenu()->isGroupEnabled(TracerWindow::NodeGroup));
    QVERIFY(window.findChildren<TimingStatsWindow *>().isEmpty());

    window.activateWindow();
    // Shortcuts reach only the active window, so the test waits for activation before sending
    // Ctrl+T.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    const QList<TimingStatsWindow *> opened = window.findChildren<TimingStatsWindow *>();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first()->node(), node1);
}

// Task 2's longest slice of Station2 (events 0 and 1) becomes the view's
// selection, with Station2 its current node.
void TestExportActions::longestSliceIsShownInTheView()
{
    open(QStringLiteral("Fennic_Node0.trace"));
    Node *node1 = open(QStringLiteral("Fennic_Node1.trace"));
    NodeViewWindow *view = m_shell->window->nodeViews().first();
    // The view is switched to node0 first, so choosing the longest slice has to move it back to
    // node1.
    view->viewNode(node1->project()->nodes().value(QStringLiteral("Fennic_Node0.trace")).data());
    QCOMPARE(view->currentNode()->id(), 0);

    TimingStatsWindow *stats = m_shell->window->showTimingStats(node1);
    QTableView *table = stats->table();
    // The task is found by the text in its Task column; with no match nothing is selected before
    // chooseLongest().
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (table->model()->index(row, TimingStatsModel::TaskColumn).data().toString() == "[2] SemaphoreLoop2") {
            table->selectRow(row);
            break;
        }
    }
    stats->chooseLongest();
    QCOMPARE(view->currentNode(), node1);
    const QModelIndexList selected = view->eventList()->selectionModel()->selectedRows();
    // The slice covers two events, so exactly rows 0 and 1 of node1's list are selected.
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.first().row(), 0);
    QCOMPARE(selected.last().row(), 1);
}

QTEST_MAIN(TestExportActions)
#include "tst_exportactions.moc"
