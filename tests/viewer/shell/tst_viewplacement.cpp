/*
 * Tests how the tracer window places node views in its MDI area. View Node joins a node to its
 * project's first view; View Node Apart opens another view, and a project with several views
 * titles them "path (n)". Closing views renumbers only that project's titles, and closing nodes
 * removes emptied views and projects. Other tests cover tree gestures, the axis and header modes,
 * settings announcements, selections in the event list, zoom and tiling. init gives each test a
 * fresh fixture and temporary directory with the window shown; flushDeletes runs deferred
 * deletions so closed views leave nodeViews() before it is checked.
 */
#include "shellfixture.h"

#include "itemtree.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "smartmenu.h"
#include "tracefiles.h"
#include "tracer.h"
#include "taskstatchart.h"
#include "tracerwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

// Each private slot is a test function; a slot with a _data partner runs once for each row that
// partner adds.
class TestViewPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewNodeJoinsTheProjectsView();
    void viewNodeApartNumbersTheViews();
    void closingViewsRenumbers();
    void viewsOfOtherProjectsKeepTheirNumbers();
    void closeAllViews_data();
    void closeAllViews();
    void closingTheLastNodeRemovesProjectAndViews();
    void closingANodeKeepsTheViewInItsTab_data();
    void closingANodeKeepsTheViewInItsTab();
    void treeCommands_data();
    void treeCommands();
    void axisModeFollowsTheActiveView();
    void headerSwitchesEveryView();
    void viewsTakeTheHeaderMode();
    void chartsFollowAnnouncedSettings();
    void listSelectionBecomesTheCurrentItem();
    void viewCommandsActOnTheNodeOfAnEvent_data();
    void viewCommandsActOnTheNodeOfAnEvent();
    void zoomActionsFollowTheChart();
    void tileViewsVertically();

private:
    // Returns nullptr when no child of the window has that object name; the search is recursive,
    // so submenu actions are found too.
    QAction *action(const char *name) const { return m_shell->window->findChild<QAction *>(QLatin1String(name)); }
    // Writes the document of the given node id under the given name, opens it with a view and
    // returns the loaded node, or nullptr when no project holds it.
    Node *open(const QString &name, int nodeId, const QTemporaryDir &dir);
    void selectInTree(QTreeWidgetItem *item);
    QStringList titles() const;
    void flushDeletes() const;

    ShellEnvironment m_environment;
    // Held by pointer so init and cleanup can build and destroy a fresh fixture and directory
    // around every test.
    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestViewPlacement::init()
{
    ShellEnvironment::clearSettings();
    m_shell = std::make_unique<ShellFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Sub-windows become active only in a shown window.
    m_shell->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell->window.get()));
}

void TestViewPlacement::cleanup()
{
    // The shell is destroyed before the directory, so the directory is removed only after the
    // window holding its files is gone.
    m_shell.reset();
    m_dir.reset();
}

Node *TestViewPlacement::open(const QString &name, int nodeId, const QTemporaryDir &dir)
{
    const QString path = TraceFiles::write(dir, name, nodeDocument(nodeId));
    m_shell->window->openAndView(path, Tracer::FROM_TRACER);
    // Projects are keyed by the absolute directory of their files, so every file in one directory
    // lands in the same project.
    const auto project = m_shell->tracer->projects().value(QFileInfo(path).absolutePath());
    // Nodes are keyed by file name within the project.
    return project ? project->nodes().value(name).data() : nullptr;
}

void TestViewPlacement::selectInTree(QTreeWidgetItem *item)
{
    m_shell->window->itemTree()->setCurrentItem(item);
}

QStringList TestViewPlacement::titles() const
{
    QStringList result;
    for (NodeViewWindow *view : m_shell->window->nodeViews())
        result.append(view->windowTitle());
    return result;
}

void TestViewPlacement::flushDeletes() const
{
    // Views closed with deleteLater would stay in nodeViews() until the event loop runs; this
    // delivers only the pending deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestViewPlacement::viewNodeJoinsTheProjectsView()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    Node *b = open(QStringLiteral("b.trace"), 2, *m_dir);
    QVERIFY(a && b);

    const QList<NodeViewWindow *> views = m_shell->window->nodeViews();
    QCOMPARE(views.size(), 1);
    // The second file joins the first view of the same project instead of opening another view.
    QCOMPARE(views.first()->nodeCombo()->count(), 2);
    // A lone view's title is just the project path, with no number.
    QCOMPARE(titles(), QStringList(m_dir->path()));
    QVERIFY(m_shell->window->smartMenu()->isGroupEnabled(TracerWindow::ViewsGroup));
    QVERIFY(m_shell->window->smartMenu()->isGroupEnabled(TracerWindow::ViewGroup));
    // The view list menu holds exactly the one view's own action.
    QCOMPARE(m_shell->window->viewListMenu()->actions(), QList<QAction *>{views.first()->viewAction()});

    // Viewing a node already shown only makes it current.
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNode")->trigger();
    QCOMPARE(m_shell->window->nodeViews().size(), 1);
    QCOMPARE(views.first()->nodeCombo()->count(), 2);
}

void TestViewPlacement::viewNodeApartNumbersTheViews()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    QVERIFY(a);
    const QString p = m_dir->path();
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));

    // The first view apart numbers both views at once, giving (1) and (2).
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(titles(), (QStringList{p + " (1)", p + " (2)"}));
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(titles(), (QStringList{p + " (1)", p + " (2)", p + " (3)"}));

    // View Node still goes to the first view.
    action("action_ViewNode")->trigger();
    QCOMPARE(m_shell->window->nodeViews().size(), 3);
    QCOMPARE(m_shell->window->mdiArea()->activeSubWindow(), m_shell->window->nodeViews().first());
}

void TestViewPlacement::closingViewsRenumbers()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    const QString p = m_dir->path();
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    action("action_ViewNodeApart")->trigger();

    QMdiArea *area = m_shell->window->mdiArea();
    // Closing (1) of three leaves (2) and (3), which are renumbered to (1) and (2).
    area->setActiveSubWindow(m_shell->window->nodeViews().first());
    action("action_CloseView")->trigger();
    flushDeletes();
    QCOMPARE(titles(), (QStringList{p + " (1)", p + " (2)"}));

    // Closing the last of two leaves a lone view, whose title loses its number.
    area->setActiveSubWindow(m_shell->window->nodeViews().last());
    action("action_CloseView")->trigger();
    flushDeletes();
    QCOMPARE(titles(), QStringList(p));

    // A further view apart numbers both again.
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(titles(), (QStringList{p + " (1)", p + " (2)"}));
}

void TestViewPlacement::viewsOfOtherProjectsKeepTheirNumbers()
{
    QTemporaryDir other;
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    // The same node id in another directory makes a second project with its own numbering.
    Node *x = open(QStringLiteral("x.trace"), 1, other);
    QVERIFY(a && x);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    selectInTree(m_shell->treeItem(x, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    action("action_ViewNodeApart")->trigger();

    const QString p = m_dir->path();
    const QString q = other.path();
    // Views are listed in opening order, and each project counts its own: p has (1) and (2), q has
    // (1) to (3).
    QCOMPARE(titles(), (QStringList{p + " (1)", q + " (1)", p + " (2)", q + " (2)", q + " (3)"}));

    // Index 2 is p's view (2). Closing it leaves p a lone view without a number, while q's titles
    // stay as they were.
    m_shell->window->mdiArea()->setActiveSubWindow(m_shell->window->nodeViews().at(2));
    action("action_CloseView")->trigger();
    flushDeletes();
    QCOMPARE(titles(), (QStringList{p, q + " (1)", q + " (2)", q + " (3)"}));
}

void TestViewPlacement::closeAllViews_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("viewsLeft");

    QTest::newRow("no") << QMessageBox::No << 2;
    QTest::newRow("yes") << QMessageBox::Yes << 0;
}

void TestViewPlacement::closeAllViews()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, viewsLeft);

    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();

    QString question;
    // Set up before the trigger, because the question is asked while the action runs; the callback
    // records the box's title and text, then clicks the button this row answers with.
    answerNextModal([&question, answer](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        question = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(answer)->click();
    });
    action("action_CloseAllViews")->trigger();
    flushDeletes();

    // Both rows ask the same question, and only the answer decides whether the views close.
    QCOMPARE(question, QStringLiteral("Tessary|Close all open views?"));
    QCOMPARE(m_shell->window->nodeViews().size(), viewsLeft);
    // The Views and View groups stay enabled exactly while any view remains.
    QCOMPARE(m_shell->window->smartMenu()->isGroupEnabled(TracerWindow::ViewsGroup), viewsLeft > 0);
    QCOMPARE(m_shell->window->smartMenu()->isGroupEnabled(TracerWindow::ViewGroup), viewsLeft > 0);
}

void TestViewPlacement::closingTheLastNodeRemovesProjectAndViews()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    Node *b = open(QStringLiteral("b.trace"), 2, *m_dir);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(m_shell->window->nodeViews().size(), 2);

    // The current item is a, so a is closed. The project survives because b is still loaded.
    action("action_CloseNode")->trigger();
    QCOMPARE(m_shell->tracer->projects().size(), 1);
    // The view that held only a is gone; the first view keeps b.
    QCOMPARE(m_shell->window->nodeViews().size(), 1);
    QCOMPARE(m_shell->window->nodeViews().first()->nodeCombo()->count(), 1);

    // Selecting one of b's tasks is enough for Close Node to act on b.
    selectInTree(m_shell->treeItem(b->tasks().value(2).data(), TracerItem::TASK));
    action("action_CloseNode")->trigger();
    // Closing the last node removes its project and every view, empties the tree and property
    // table, and clears the task stats chart's node.
    QVERIFY(m_shell->tracer->projects().isEmpty());
    QVERIFY(m_shell->window->nodeViews().isEmpty());
    QVERIFY(!m_shell->window->smartMenu()->isGroupEnabled(TracerWindow::ViewsGroup));
    QCOMPARE(m_shell->window->treeRoot()->childCount(), 0);
    QCOMPARE(m_shell->window->propertyTable()->rowCount(), 0);
    QVERIFY(!m_shell->window->taskStatChart()->node());
}

void TestViewPlacement::closingANodeKeepsTheViewInItsTab_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("apart");   // the closed node has a view of its own too
    QTest::newRow("Close Node action") << "action" << false;
    QTest::newRow("the view's close button") << "button" << false;
    QTest::newRow("Close Node action, node also apart") << "action" << true;
}

// A view of two nodes that loses one stays a tab filling the MDI area.
void TestViewPlacement::closingANodeKeepsTheViewInItsTab()
{
    QFETCH(QString, how);
    QFETCH(bool, apart);
    // Room for the view's least width beside the left column: the window no
    // longer grows past the small test screen for its group tabs.
    m_shell->window->resize(1200, 600);
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    Node *b = open(QStringLiteral("b.trace"), 2, *m_dir);
    QVERIFY(a && b);
    NodeViewWindow *view = m_shell->window->nodeViews().first();
    // Both files opened into the one view of their project.
    QCOMPARE(view->nodeCount(), 2);
    if (apart) {
        selectInTree(m_shell->treeItem(b, TracerItem::NODE));
        action("action_ViewNodeApart")->trigger();
        QCOMPARE(m_shell->window->nodeViews().size(), 2);
    }

    if (how == QLatin1String("action")) {
        selectInTree(m_shell->treeItem(b, TracerItem::NODE));
        action("action_CloseNode")->trigger();
    } else {
        // The first push button found in the view is its close button, which closes the node shown
        // in the view, here b.
        view->findChild<QPushButton *>()->click();
    }
    flushDeletes();
    // Lets queued layout run, so the view's geometry is final before it is compared.
    QCoreApplication::processEvents();
    QCOMPARE(m_shell->window->nodeViews().size(), 1);
    // The same view object must survive: it is not replaced by a new one.
    QCOMPARE(m_shell->window->nodeViews().first(), view);
    QCOMPARE(view->nodeCount(), 1);
    QCOMPARE(view->mdiArea(), m_shell->window->mdiArea());
    QVERIFY(view->isMaximized());
    // The maximized view fills the MDI area's viewport exactly.
    QCOMPARE(view->geometry(), m_shell->window->mdiArea()->viewport()->rect());
}

void TestViewPlacement::treeCommands_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("nodesInFirstView");

    // A plain gesture on a node shows it in the project's view and a ctrl gesture opens it apart.
    // Enter on a project views all its nodes, giving 2 in the first view, while a double click on
    // a project adds nothing. Enter on a task acts on the task's node.
    QTest::newRow("double click on a node") << "double" << "node" << 1 << 1;
    QTest::newRow("ctrl double click on a node") << "ctrl-double" << "node" << 2 << 1;
    QTest::newRow("enter on a node") << "enter" << "node" << 1 << 1;
    QTest::newRow("ctrl enter on a node") << "ctrl-enter" << "node" << 2 << 1;
    QTest::newRow("enter on a project") << "enter" << "project" << 1 << 2;
    QTest::newRow("double click on a project") << "double" << "project" << 1 << 1;
    QTest::newRow("enter on a task") << "enter" << "task" << 1 << 1;
}

void TestViewPlacement::treeCommands()
{
    QFETCH(QString, gesture);
    QFETCH(QString, target);
    QFETCH(int, views);
    QFETCH(int, nodesInFirstView);

    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    const QString bPath = TraceFiles::write(*m_dir, QStringLiteral("b.trace"), nodeDocument(2));
    // b is loaded but not viewed: open it without the window.
    QVERIFY(m_shell->tracer->openNode(bPath, Tracer::FROM_TRACER));

    QTreeWidgetItem *item = target == QLatin1String("project")
                                ? m_shell->treeItem(a->project(), TracerItem::PROJECT)
                                : target == QLatin1String("task") ? m_shell->treeItem(a->tasks().value(2).data(), TracerItem::TASK)
                                                                  : m_shell->treeItem(a, TracerItem::NODE);
    ItemTree *tree = m_shell->window->itemTree();
    selectInTree(item);
    // Collapsed first, so the check below proves the double click did not expand the item.
    item->setExpanded(false);
    const Qt::KeyboardModifiers modifiers = gesture.startsWith(QLatin1String("ctrl")) ? Qt::ControlModifier : Qt::NoModifier;
    if (gesture.endsWith(QLatin1String("double"))) {
        // The double click lands at the centre of the item's rect in viewport coordinates, so it
        // hits this item.
        const QPoint where = tree->visualItemRect(item).center();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, modifiers, where);
        // The tree itself does nothing with a double click.
        QVERIFY(!item->isExpanded());
    } else {
        // Return goes to the tree widget, with Ctrl when the gesture name starts with "ctrl".
        QTest::keyClick(tree, Qt::Key_Return, modifiers);
    }

    QCOMPARE(m_shell->window->nodeViews().size(), views);
    // The first view shows a alone unless the gesture added b as well.
    QCOMPARE(m_shell->window->nodeViews().first()->nodeCombo()->count(), nodesInFirstView);
}

void TestViewPlacement::axisModeFollowsTheActiveView()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    QAction *axis = action("action_AxisMode");

    // Each trigger flips the active view's axis mode, and the action's text names the mode now in
    // force together with F9.
    axis->trigger();
    QCOMPARE(axis->text(), QStringLiteral("Logarythmic Mode (F9)"));
    QVERIFY(!m_shell->window->nodeViews().first()->isLinearMode());
    axis->trigger();
    QCOMPARE(axis->text(), QStringLiteral("Linear Mode (F9)"));
    QVERIFY(m_shell->window->nodeViews().first()->isLinearMode());

    // A second node in the view: only the linear axis.
    axis->trigger();
    open(QStringLiteral("b.trace"), 2, *m_dir);
    NodeViewWindow *both = m_shell->window->nodeViews().first();
    QCOMPARE(both->nodeCount(), 2);
    QVERIFY(both->isLinearMode());
    QCOMPARE(axis->text(), QStringLiteral("Linear Mode (F9)"));
    // With two nodes in the active view the logarithmic choice is disabled, and the trigger below
    // cannot leave linear mode.
    QVERIFY(!action("action_LogMode")->isEnabled());
    axis->trigger();
    QVERIFY(both->isLinearMode());

    // Activating a view of one node offers the logarithmic axis again.
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    // The view opened apart becomes active, and it holds only a, so the logarithmic choice comes
    // back.
    QCOMPARE(m_shell->window->mdiArea()->activeSubWindow(), m_shell->window->nodeViews().last());
    QVERIFY(action("action_LogMode")->isEnabled());
    m_shell->window->mdiArea()->setActiveSubWindow(both);
    // Activating the two-node view disables the logarithmic choice again, so the choice follows
    // whichever view is active.
    QVERIFY(!action("action_LogMode")->isEnabled());
}

void TestViewPlacement::headerSwitchesEveryView()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    QAction *header = action("action_Header");

    // F10 acts on the one header mode of all charts, whichever view is active.
    header->trigger();
    QVERIFY(!m_shell->tracer->externalHeader());
    QCOMPARE(header->text(), QStringLiteral("Internal Header"));
    // The first view is activated here to show that the header mode does not belong to a single
    // view.
    m_shell->window->mdiArea()->setActiveSubWindow(m_shell->window->nodeViews().first());
    header->trigger();
    QVERIFY(m_shell->tracer->externalHeader());
    action("action_InternalHeader")->trigger();
    QVERIFY(!m_shell->tracer->externalHeader());
    QCOMPARE(header->toolTip(), QStringLiteral("Internal Header (F10)"));
}

void TestViewPlacement::viewsTakeTheHeaderMode()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    // Collects each view's chart header setting in the order of nodeViews().
    const auto externalHeaders = [this] {
        QList<bool> modes;
        for (NodeViewWindow *view : m_shell->window->nodeViews())
            modes.append(view->chart()->settings().externalHeader);
        return modes;
    };
    QCOMPARE(externalHeaders(), QList<bool>{true});

    // The one view switches when the mode changes.
    action("action_InternalHeader")->trigger();
    QCOMPARE(externalHeaders(), QList<bool>{false});
    // A view opened afterwards starts in the mode in force.
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(externalHeaders(), (QList<bool>{false, false}));
    // Triggering the header action flips every view together.
    action("action_Header")->trigger();
    QCOMPARE(externalHeaders(), (QList<bool>{true, true}));
}

void TestViewPlacement::chartsFollowAnnouncedSettings()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();

    // The integer is read as 0xRRGGBB, so red 0, green 255 and blue 0, matching the colour checked
    // below.
    QSettings().setValue(QStringLiteral("settings/usermarker_color"), 0x00ff00);
    // Writing the setting alone is not what charts react to; the tracer announces the changed key,
    // and every view's chart then rereads it.
    m_shell->tracer->notifySettingsChanged({QStringLiteral("usermarker_color")});
    for (NodeViewWindow *view : m_shell->window->nodeViews())
        QCOMPARE(view->chart()->settings().userMarkerColor, QColor(0x00, 0xff, 0x00));
}

void TestViewPlacement::listSelectionBecomesTheCurrentItem()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    // The view that shows a makes it the node of the task statistics.
    QCOMPARE(m_shell->window->taskStatChart()->node(), a);

    QTableView *list = m_shell->window->nodeViews().first()->eventList();
    // Selecting a row in the event list makes that row's task the tracer's current item; here row
    // 1 belongs to a's task with key 3.
    list->selectRow(1);
    QCOMPARE(m_shell->tracer->currentCategory(), int(TracerItem::TASK_EVENT));
    QCOMPARE(m_shell->tracer->currentItem(), a->tasks().value(3).data());
    // A task switch fills six rows.
    QCOMPARE(m_shell->window->propertyTable()->rowCount(), 6);
}

void TestViewPlacement::viewCommandsActOnTheNodeOfAnEvent_data()
{
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("category");

    QTest::newRow("one event") << 1 << int(TracerItem::TASK_EVENT);
    QTest::newRow("event range") << 2 << int(TracerItem::TASK_EVENT_RANGE);
}

// The tree shows the event's node as current; the tool bar's View Node and
// View Node Apart act on it.
void TestViewPlacement::viewCommandsActOnTheNodeOfAnEvent()
{
    QFETCH(int, lastRow);
    QFETCH(int, category);

    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    QVERIFY(a);
    QTableView *list = m_shell->window->nodeViews().first()->eventList();
    // Selects rows 1 to lastRow over columns 0 to 5. One row gives a single event and two rows
    // give an event range, as the category check shows.
    list->selectionModel()->select(QItemSelection(list->model()->index(1, 0), list->model()->index(lastRow, 5)),
                                   QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_shell->tracer->currentCategory(), category);

    // No tree item was picked, yet the action acts on the node of the selected events.
    action("action_ViewNodeApart")->trigger();
    QCOMPARE(m_shell->window->nodeViews().size(), 2);
    // The new view shows a, the node of the event.
    QCOMPARE(m_shell->window->nodeViews().last()->currentNode(), a);

    m_shell->window->nodeViews().last()->eventList()->selectRow(1);
    // With a second view active and an event of a selected in it, View Node goes back to the first
    // view.
    action("action_ViewNode")->trigger();
    QCOMPARE(m_shell->window->nodeViews().size(), 2);
    QCOMPARE(m_shell->window->mdiArea()->activeSubWindow(), m_shell->window->nodeViews().first());
}

void TestViewPlacement::zoomActionsFollowTheChart()
{
    open(QStringLiteral("a.trace"), 1, *m_dir);
    QAction *zoomIn = action("action_ZoomIn");
    QAction *zoomOut = action("action_ZoomOut");

    // A fresh view is fitted to the chart's whole width, part of the trace
    // under the header column: one zoom out goes as far as the chart has
    // room for, and Zoom Out is disabled at once.
    zoomOut->setEnabled(true);
    zoomOut->trigger();
    // One zoom out reaches the widest view the chart allows, so Zoom Out disables itself.
    QVERIFY(!zoomOut->isEnabled());
    zoomIn->trigger();
    // Zooming in leaves room to zoom out again.
    QVERIFY(zoomOut->isEnabled());
}

void TestViewPlacement::tileViewsVertically()
{
    Node *a = open(QStringLiteral("a.trace"), 1, *m_dir);
    selectInTree(m_shell->treeItem(a, TracerItem::NODE));
    action("action_ViewNodeApart")->trigger();
    action("action_ViewNodeApart")->trigger();
    QMdiArea *area = m_shell->window->mdiArea();
    // Tiling places sub-windows only in sub-window mode, not in the tabbed mode the views
    // otherwise use.
    area->setViewMode(QMdiArea::SubWindowView);
    // A height of 601 split among three views gives 601 / 3 = 200 each in integer terms, so the
    // tops are 0, 200 and 400 and the last pixel row stays unused.
    area->resize(800, 601);

    action("action_TileViewsVertically")->trigger();
    QList<int> tops;
    for (NodeViewWindow *view : m_shell->window->nodeViews()) {
        QCOMPARE(view->geometry().height(), 200);
        QCOMPARE(view->geometry().width(), 800);
        tops.append(view->geometry().y());
    }
    QCOMPARE(tops, (QList<int>{0, 200, 400}));

    // Fit Views makes every view fill the whole area, 800 by 601 from the origin, so the views
    // overlap.
    action("action_FitViews")->trigger();
    for (NodeViewWindow *view : m_shell->window->nodeViews())
        QCOMPARE(view->geometry(), QRect(0, 0, 800, 601));
}

QTEST_MAIN(TestViewPlacement)
#include "tst_viewplacement.moc"
