/*
 * Qt Test cases for NodeViewWindow. Before each test, init builds a fresh Workspace and opens two
 * trace files from directory p; cleanup destroys it. Any message the workspace reports fails the
 * running test. Each test shows a view and drives it through its slots, its node combo and its
 * event list. It then checks the node count, the combo entries, the per-file NodeViewState
 * (listFirst, listLast, selFirst, selLast) and the signals caught by QSignalSpy.
 */
#include "eventlistmodel.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "tracefiles.h"
#include "viewtestsupport.h"
#include "workspace.h"
#include "viewroot.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestNodeViewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewNode();
    void foreignNodeRefused();
    void title();
    void closingTheLastNode();
    void comboSwitchRestoresListState();
    void listSelectionReported_data();
    void listSelectionReported();
    void chartSelectionShownInList();
    void removedNodeLeavesTheView();
    void hatchingFollowsTheListOfAFreshTab();

private:
    Node *open(const QString &name, const QByteArray &content);

    QTemporaryDir m_dir;
    std::unique_ptr<Workspace> m_workspace;
    Node *m_a = nullptr;
    Node *m_b = nullptr;
};

void TestNodeViewWindow::initTestCase()
{
    // QSignalSpy can only store, and value<>() only return, signal arguments of types known to the
    // meta-type system, so these pointer types are registered once, before any spy is made.
    qRegisterMetaType<Node *>();
    qRegisterMetaType<TracerItem *>();
    qRegisterMetaType<NodeViewWindow *>();
    // User-scope settings in native format go into the temporary directory, so no test reads or
    // writes the real user settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

void TestNodeViewWindow::init()
{
    m_workspace = std::make_unique<Workspace>();
    m_workspace->setMessageSink([](const QString &message) { QFAIL(qPrintable(message)); });
    m_a = open(QStringLiteral("p/a.trace"), TraceFiles::twoTaskNode(1));
    m_b = open(QStringLiteral("p/b.trace"), TraceFiles::twoTaskNode(2));
}

void TestNodeViewWindow::cleanup()
{
    // Resetting here destroys every node and project, so no test sees what an earlier one opened.
    m_workspace.reset();
}

Node *TestNodeViewWindow::open(const QString &name, const QByteArray &content)
{
    // TraceFiles::write puts the content under m_dir at the given relative path; a different
    // directory, as q/ below, gives a node of another project.
    return m_workspace->openNode(TraceFiles::write(m_dir, name, content), Workspace::FROM_TRACER);
}

void TestNodeViewWindow::viewNode()
{
    auto view = showView(m_a);
    // The spies start after showView, so only the changes made below are counted; recounted must
    // fire exactly once for adding b.
    QSignalSpy recounted(view.get(), &NodeViewWindow::viewedNodesWasRecounted);
    QSignalSpy current(view.get(), &NodeViewWindow::curNode_Changed);
    QCOMPARE(view->nodeCount(), 1);
    QCOMPARE(view->currentNode(), m_a);
    QCOMPARE(view->eventList()->columnWidth(1), 80);

    view->viewNode(m_b);
    QCOMPARE(view->nodeCount(), 2);
    QCOMPARE(view->nodeCombo()->count(), 2);
    QCOMPARE(view->nodeCombo()->currentText(), QStringLiteral("[2] Station2"));
    QCOMPARE(view->nodeCombo()->currentData().toString(), QStringLiteral("b.trace"));
    // findChild returns the first QLabel under the view; once b is current it reads "2".
    QCOMPARE(view->findChild<QLabel *>()->text(), QStringLiteral("2"));
    // The list shows the model held in b's NodeViewState, so each viewed node keeps its own
    // EventListModel.
    QCOMPARE(view->eventList()->model(), view->nodeStates().value(QStringLiteral("b.trace")).eventListModel.data());
    QCOMPARE(recounted.count(), 1);
    // curNode_Changed may fire more than once while b is added; only its last argument is checked.
    QVERIFY(current.count() >= 1);
    QCOMPARE(current.last().at(0).value<Node *>(), m_b);

    // Viewing a node already shown only makes it current.
    view->viewNode(m_a);
    QCOMPARE(view->nodeCount(), 2);
    QCOMPARE(view->nodeCombo()->count(), 2);
    QCOMPARE(view->nodeCombo()->currentText(), QStringLiteral("[1] Station1"));
    QCOMPARE(view->currentNode(), m_a);
    QCOMPARE(view->chart()->isLinearMode(), true);
}

void TestNodeViewWindow::foreignNodeRefused()
{
    Node *stranger = open(QStringLiteral("q/c.trace"), TraceFiles::twoTaskNode(3));
    auto view = showView(m_a);
    // viewNode refuses by throwing a QString. Reaching QFAIL means nothing was thrown, and the
    // counts below show nothing was added.
    try {
        view->viewNode(stranger);
        QFAIL("a node of another project was viewed");
    } catch (const QString &message) {
        QCOMPARE(message, QStringLiteral("Node 'c.trace' doesn't belong to this Project and can't be viewed."));
    }
    QCOMPARE(view->nodeCount(), 1);
    QCOMPARE(view->nodeCombo()->count(), 1);
}

void TestNodeViewWindow::title()
{
    auto view = showView(m_a);
    const QString path = m_a->project()->path();
    QCOMPARE(view->windowTitle(), path);
    // The view number is appended as " (3)" to both the window title and the action's text.
    view->setViewNumber(3);
    QCOMPARE(view->windowTitle(), path + QStringLiteral(" (3)"));
    QCOMPARE(view->viewAction()->text(), path + QStringLiteral(" (3)"));
    QCOMPARE(view->viewKind(), int(ViewWindow::NodeView));
}

void TestNodeViewWindow::closingTheLastNode()
{
    auto view = showView(m_a);
    view->viewNode(m_b);
    QSignalSpy mustClose(view.get(), &NodeViewWindow::viewMustBeClosed);
    QSignalSpy recounted(view.get(), &NodeViewWindow::viewedNodesWasRecounted);
    // Closing the current node b leaves a current without asking for the view to close. Only
    // closing the last node emits viewMustBeClosed and clears the list's model to null.
    view->on_closeNodeBtn_clicked();
    QCOMPARE(view->nodeCount(), 1);
    QCOMPARE(view->currentNode(), m_a);
    QCOMPARE(recounted.count(), 1);
    QCOMPARE(mustClose.count(), 0);
    view->on_closeNodeBtn_clicked();
    QCOMPARE(view->nodeCount(), 0);
    QCOMPARE(mustClose.count(), 1);
    QCOMPARE(view->eventList()->model(), nullptr);
}

void TestNodeViewWindow::comboSwitchRestoresListState()
{
    auto view = showView(m_a);
    view->viewNode(m_b);
    view->viewNode(m_a);
    QTableView *list = view->eventList();
    list->verticalScrollBar()->setValue(40);
    // Rows 44-49 are selected across columns 0-5 while the list is scrolled to row 40, so a's
    // state records both.
    list->selectionModel()->select(QItemSelection(list->model()->index(44, 0), list->model()->index(49, 5)),
                                   QItemSelectionModel::ClearAndSelect);
    QCOMPARE(view->nodeStates().value(QStringLiteral("a.trace")).listFirst, 40);

    // b has its own state, so it shows scroll 0 and no selection. Switching back to a must restore
    // the scroll of 40 and the single range 44-49.
    view->nodeCombo()->setCurrentIndex(view->nodeCombo()->findText(QStringLiteral("[2] Station2")));
    QCOMPARE(view->currentNode(), m_b);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QVERIFY(!list->selectionModel()->hasSelection());

    view->nodeCombo()->setCurrentIndex(view->nodeCombo()->findText(QStringLiteral("[1] Station1")));
    QCOMPARE(view->currentNode(), m_a);
    QCOMPARE(list->verticalScrollBar()->value(), 40);
    const QItemSelection selection = list->selectionModel()->selection();
    QCOMPARE(selection.size(), 1);
    QCOMPARE(selection.first().top(), 44);
    QCOMPARE(selection.first().bottom(), 49);
    const NodeViewState state = view->nodeStates().value(QStringLiteral("a.trace"));
    QCOMPARE(state.selFirst, 44);
    QCOMPARE(state.selLast, 49);
}

void TestNodeViewWindow::listSelectionReported_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("category");
    // One selected row is reported as a TASK_EVENT, and several rows as a TASK_EVENT_RANGE.
    QTest::newRow("one row") << 12 << 12 << int(TracerItem::TASK_EVENT);
    QTest::newRow("several rows") << 4 << 9 << int(TracerItem::TASK_EVENT_RANGE);
}

void TestNodeViewWindow::listSelectionReported()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, category);
    auto view = showView(m_a);
    QSignalSpy items(view.get(), &NodeViewWindow::tracerItemSelected);
    QTableView *list = view->eventList();
    list->selectionModel()->select(QItemSelection(list->model()->index(top, 0), list->model()->index(bottom, 5)),
                                   QItemSelectionModel::ClearAndSelect);

    // One select call emits tracerItemSelected exactly once, with the item, category, first row
    // and last row as arguments 0-3.
    QCOMPARE(items.count(), 1);
    QCOMPARE(items.last().at(1).toInt(), category);
    QCOMPARE(items.last().at(2).toInt(), top);
    QCOMPARE(items.last().at(3).toInt(), bottom);
    // Event 12 leaves task 3 running; a range names the node.
    TracerItem *expected = category == TracerItem::TASK_EVENT ? static_cast<TracerItem *>(m_a->tasks().value(3).data())
                                                             : static_cast<TracerItem *>(m_a);
    QCOMPARE(items.last().at(0).value<TracerItem *>(), expected);
    const NodeViewState state = view->nodeStates().value(QStringLiteral("a.trace"));
    QCOMPARE(state.selFirst, top);
    QCOMPARE(state.selLast, bottom);

    // Clearing the selection is reported as NO_ITEM with a null item.
    list->clearSelection();
    QCOMPARE(items.last().at(1).toInt(), int(TracerItem::NO_ITEM));
    QCOMPARE(items.last().at(0).value<TracerItem *>(), nullptr);
}

void TestNodeViewWindow::chartSelectionShownInList()
{
    auto view = showView(m_a);
    // The rows arrive in reverse order (30, 20), yet the list selects 20-30 over columns 0-5. A
    // first argument of -1 then clears the selection.
    view->on_selectionWasChangedOutside(30, 20);
    const QItemSelection selection = view->eventList()->selectionModel()->selection();
    QCOMPARE(selection.size(), 1);
    QCOMPARE(selection.first().top(), 20);
    QCOMPARE(selection.first().bottom(), 30);
    QCOMPARE(selection.first().right(), 5);
    view->on_selectionWasChangedOutside(-1, 30);
    QVERIFY(!view->eventList()->selectionModel()->hasSelection());
}

void TestNodeViewWindow::removedNodeLeavesTheView()
{
    auto view = showView(m_a);
    view->viewNode(m_b);
    QSignalSpy mustClose(view.get(), &NodeViewWindow::viewMustBeClosed);
    // Removing b from the project only drops it from the view. Removing the whole project takes a
    // too and asks for the view to close.
    m_a->project()->removeNode(m_b);
    QCOMPARE(view->nodeCount(), 1);
    QCOMPARE(view->currentNode(), m_a);
    QCOMPARE(view->nodeCombo()->count(), 1);
    // grab renders the chart's viewport, so painting runs after b has left.
    view->chart()->viewport()->grab();
    m_workspace->removeProject(m_a->project());
    QCOMPARE(mustClose.count(), 1);
}

// The chart hatches the events the list does not show; a view that has just
// been laid out in a tab must count the rows its list really shows, not the
// few that fitted before the tab gave the list its height.
void TestNodeViewWindow::hatchingFollowsTheListOfAFreshTab()
{
    // A tabbed 1000x700 area gives each view far more height than it has before layout; the test
    // waits until the window is exposed.
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.resize(1000, 700);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // As the main window places views: added to the area, given its node,
    // then shown; the second one apart, in a tab of its own.
    const auto place = [&area](Node *node) {
        auto *view = new NodeViewWindow(node->project(), 0);
        area.addSubWindow(view);
        view->viewNode(node);
        view->show();
        return view;
    };
    // Both views are placed before any events are processed, so neither has been laid out when it
    // gets its node.
    const QList<NodeViewWindow *> views = {place(m_a), place(m_b)};
    QCoreApplication::processEvents();

    for (NodeViewWindow *view : views) {
        // Activating a tab and processing events lets the layout size that view's list before its
        // rows are counted.
        area.setActiveSubWindow(view);
        QCoreApplication::processEvents();
        const QTableView *list = view->eventList();
        const int lastShown = list->rowAt(list->viewport()->height() - 1);
        // More than 20 visible rows shows the list already has its tab's height.
        QVERIFY2(lastShown > 20, qPrintable(QString::number(lastShown)));
        const NodeViewState state = view->nodeStates().value(view->currentNode()->fileName());
        QCOMPARE(state.listFirst, 0);
        // listLast may be the last fully visible row or the one after it, which can be partly
        // visible at the viewport's bottom edge.
        QVERIFY2(state.listLast >= lastShown && state.listLast <= lastShown + 1,
                 qPrintable(QStringLiteral("list shows up to %1, hatching from %2").arg(lastShown).arg(state.listLast + 1)));
    }
}

QTEST_MAIN(TestNodeViewWindow)
#include "tst_nodeviewwindow.moc"
