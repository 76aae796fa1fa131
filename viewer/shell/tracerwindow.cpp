/*
 * Builds the main window: the mode-switching menu strip, a left column of item tree, property
 * table and task statistics, and a tabbed MDI area of node views. A tree selection sets the
 * Tracer's current item. The Tracer's change signal then enables or disables the node and project
 * groups and refills the property table. Files come from dialogs, recent lists, the command line
 * or the receiver. Each one goes through openAndView, which loads it under a progress display,
 * updates the recent lists and the tree, and shows the node. The create steps run in the
 * constructor's order because createConnections uses widgets made by createCentralWidget.
 */
#include "tracerwindow.h"

#include "currentitem.h"
#include "exportdialogs.h"
#include "findbar.h"
#include "gotodialogs.h"
#include "growththrottle.h"
#include "itemtree.h"
#include "itemtreemirror.h"
#include "legendwindow.h"
#include "loadprogress.h"
#include "node.h"
#include "project.h"
#include "propertytable.h"
#include "settingswindow.h"
#include "smartmenu.h"
#include "shellresources.h"
#include "taskstatchart.h"
#include "timingstatswindow.h"
#include "tracefilereceiver.h"
#include "tracer.h"
#include "viewexport.h"
#include "viewmanager.h"
#include "windowgeometry.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QIcon icon(const QString &name)
{
    return shellIcon(name);
}

// The remote-control command that shows the manual's first page.
const char ManualStartPage[] = "setSource qthelp://org.fennic.tessary/doc/index.html";

}

// Each recent list reads its limit through a lambda on the Tracer, which returns whatever limit
// the Tracer holds when it is called. Each list's menu is a child of this window.
TracerWindow::TracerWindow(Tracer &tracer, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_tracer(tracer),
      m_mdiArea(new QMdiArea),
      m_views(new ViewManager(m_mdiArea, tracer, this)),
      m_recentNodes(RecentList(QStringLiteral("application/recent_nodes"), QStringLiteral("node")),
                    QStringLiteral("recent_nodes_max_count"), [&tracer] { return tracer.recentNodesMaxCount(); },
                    icon(QStringLiteral("node_16.png")), new QMenu(this)),
      m_recentProjects(RecentList(QStringLiteral("application/recent_projects"), QStringLiteral("project")),
                       QStringLiteral("recent_projects_max_count"),
                       [&tracer] { return tracer.recentProjectsMaxCount(); }, icon(QStringLiteral("node_area_16.png")),
                       new QMenu(this))
{
    // initShellResources registers only on its first call, so each window may call it.
    initShellResources();
    initViewResources();
    setWindowTitle(QStringLiteral("Tessary %1").arg(QLatin1String(Version)));
    setWindowIcon(icon(QStringLiteral("tessary_32.png")));
    WindowGeometry::restore(*this);

    // The strip and the growth throttle come first: createCentralWidget lays the strip out and
    // createConnections connects the throttle.
    m_smartMenu = new SmartMenu(this, this);
    m_growth = new GrowthThrottle(this);
    createActions();
    createGroups();
    createContextMenus();
    createCentralWidget();
    createConnections();
}

TracerWindow::~TracerWindow()
{
    // The widgets below outlive this part of the object while the window
    // closes and deletes them: none of their signals may reach it any more.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        window->disconnect(this);
    m_mdiArea->disconnect(this);
    m_itemTree->disconnect(this);
    m_tracer.disconnect(this);

    // Geometry and recent lists are written once, when the window is destroyed.
    WindowGeometry::save(*this);
    m_recentNodes.save();
    m_recentProjects.save();
}

void TracerWindow::createCentralWidget()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal);

    m_itemTree = new ItemTree;
    m_itemTree->setHeaderLabel(QStringLiteral("Node Tree"));
    // The root carries a null item and category 0. Selecting it clears the current item, which
    // disables the node and project groups and empties the property table.
    m_treeRoot = new QTreeWidgetItem(QStringList(QStringLiteral("Tessary")));
    m_treeRoot->setIcon(0, icon(QStringLiteral("node_view_16.png")));
    m_treeRoot->setData(0, TracerItem::CategoryRole, 0);
    m_treeRoot->setData(0, TracerItem::ItemRole, QVariant::fromValue<TracerItem *>(nullptr));
    m_itemTree->addTopLevelItem(m_treeRoot);
    m_treeMirror = new ItemTreeMirror(m_treeRoot, m_itemTree);
    // Opened nodes reach the tree only through this signal, whichever path opened them.
    connect(&m_tracer, &Tracer::nodeAdded, m_treeMirror, &ItemTreeMirror::addNode);

    // Starts with no rows; showProperties fills the two columns for each current item.
    m_propertyTable = new QTableWidget(0, 2);
    m_propertyTable->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_propertyTable->setFocusPolicy(Qt::NoFocus);
    m_propertyTable->horizontalHeader()->setStretchLastSection(true);
    m_propertyTable->verticalHeader()->hide();

    m_statsArea = new QScrollArea;
    m_taskStatChart = new TaskStatChart;
    m_statsArea->setWidget(m_taskStatChart);
    m_statsArea->setWidgetResizable(true);
    m_statsArea->resize(100, 100);

    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->addWidget(m_itemTree);
    m_leftSplitter->addWidget(m_propertyTable);
    m_leftSplitter->addWidget(m_statsArea);

    m_mdiArea->setViewMode(QMdiArea::TabbedView);

    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(m_mdiArea);
    // When the window widens only the MDI area grows; the left column keeps its width.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_smartMenu, 0);
    layout->addWidget(m_mainSplitter, 0);
    setCentralWidget(central);
    // The strip's own minimum width is set by limitMenuWidth.
    m_smartMenu->setSizePolicy(QSizePolicy::Ignored, m_smartMenu->sizePolicy().verticalPolicy());
    // Reapplies the width limit whenever the strip requests a new layout, for example after a
    // group is shown or hidden.
    m_smartMenu->installEventFilter(this);
    limitMenuWidth();
}

void TracerWindow::limitMenuWidth()
{
    // The strip's minimum width is its natural minimum, capped at the screen's available width
    // less the window frame and the layout margins. Example: a hint of 1400, a screen 1280 wide, a
    // frame of 16 and margins of 2 each give 1280 - 16 - 2 - 2 = 1260.
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const int frame = frameGeometry().width() - geometry().width();
    const int room = screen()->availableGeometry().width() - frame - margins.left() - margins.right();
    // std::max keeps the upper bound at zero or above, since std::clamp requires the lower bound
    // not to exceed the upper.
    m_smartMenu->setMinimumWidth(std::clamp(m_smartMenu->minimumSizeHint().width(), 0, std::max(0, room)));
}

bool TracerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_smartMenu && event->type() == QEvent::LayoutRequest)
        limitMenuWidth();
    // The filter only observes: every event is passed on.
    return QMainWindow::eventFilter(watched, event);
}

// How the window follows the Tracer, the item tree and the MDI area; the
// actions are connected where they are made.
void TracerWindow::createConnections()
{
    connect(&m_tracer, &Tracer::settingsUpdatingNotify, this, &TracerWindow::on_settingsUpdatingNotify);
    connect(m_itemTree, &QTreeWidget::currentItemChanged, this, &TracerWindow::on_itemTree_currentItemChanged);
    connect(&m_tracer, &Tracer::curTracerItem_Changed, m_taskStatChart, &TaskStatChart::on_curTracerItem_Changed);
    connect(&m_tracer, &Tracer::curNode_Changed, m_taskStatChart, &TaskStatChart::on_curNode_Changed);
    connect(&m_tracer, &Tracer::curTracerItem_Changed, this, &TracerWindow::on_curTracerItem_Changed);
    connect(m_growth, &GrowthThrottle::grown, this, &TracerWindow::showGrowth);
    // Without a receiver, paths handed over by other programs are never opened in this window.
    if (TraceFileReceiver *receiver = m_tracer.receiver())
        connect(receiver, &TraceFileReceiver::addNodeFromReceiver, this, &TracerWindow::on_addNodeFromReceiver);
    connect(this, &TracerWindow::curNode_Changed, &m_tracer, &Tracer::on_curNode_Changed);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TracerWindow::on_subWindowActivated);
    connect(m_itemTree, &ItemTree::itemTree_contextMenu, this, &TracerWindow::on_itemTree_contextMenu);
    connect(m_itemTree, &ItemTree::itemTree_doubleClicked, this, &TracerWindow::on_itemTree_doubleClicked);
    connect(m_itemTree, &ItemTree::itemTree_keyPressed, this, &TracerWindow::on_itemTree_keyPressed);
    connect(m_views, &ViewManager::viewCreated, this, &TracerWindow::wireView);
}

QList<NodeViewWindow *> TracerWindow::nodeViews() const
{
    return m_views->nodeViews();
}

NodeViewWindow *TracerWindow::currentNodeView() const
{
    return m_views->currentNodeView();
}

Node *TracerWindow::currentNode() const
{
    // CurrentItem resolves the node or project from the current item and its category. Callers
    // here check the result for null.
    return CurrentItem::node(m_tracer.currentItem(), m_tracer.currentCategory());
}

Project *TracerWindow::currentProject() const
{
    return CurrentItem::project(m_tracer.currentItem(), m_tracer.currentCategory());
}

// --- Item tree, current item and panels -----------------------------------

void TracerWindow::on_itemTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    // A null current item, as while the tree is being cleared, is ignored and the Tracer keeps its
    // previous item.
    if (!current)
        return;
    auto *item = current->data(0, TracerItem::ItemRole).value<TracerItem *>();
    // A tree selection carries no extra data, so data1 and data2 are 0.
    m_tracer.setCurrentItem(item, current->data(0, TracerItem::CategoryRole).toInt(), 0, 0);
}

void TracerWindow::on_curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2)
{
    // No item: both groups are disabled, the table is emptied and no properties are shown.
    if (!tracerItem) {
        m_smartMenu->setGroupEnabled(NodeGroup, false);
        m_smartMenu->setGroupEnabled(ProjectGroup, false);
        m_propertyTable->clearContents();
        m_propertyTable->setRowCount(0);
        return;
    }
    // Other categories leave the groups as they were, but their properties are still shown.
    switch (category) {
    case TracerItem::PROJECT:
        m_smartMenu->setGroupEnabled(NodeGroup, false);
        m_smartMenu->setGroupEnabled(ProjectGroup, true);
        break;
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK:
    case TracerItem::HUB:
        m_smartMenu->setGroupEnabled(NodeGroup, true);
        m_smartMenu->setGroupEnabled(ProjectGroup, true);
        break;
    default:
        break;
    }
    // clearContents keeps the "Property" and "Value" headings.
    m_propertyTable->clearContents();
    m_propertyTable->setRowCount(0);
    showProperties(m_propertyTable, *tracerItem, category, data1, data2);
}

void TracerWindow::on_itemTree_contextMenu(QContextMenuEvent *event)
{
    // A right-click first moves the current row to the one under the pointer. Through
    // currentItemChanged this sets the Tracer's current item before the menu is chosen below.
    if (QTreeWidgetItem *item = m_itemTree->itemAt(event->pos()))
        m_itemTree->setCurrentItem(item);
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem())
        return;
    // Only projects and nodes have a context menu; other categories get none.
    if (m_tracer.currentCategory() == TracerItem::PROJECT)
        m_projectMenu->popup(event->globalPos());
    else if (m_tracer.currentCategory() == TracerItem::NODE)
        m_nodeMenu->popup(event->globalPos());
}

void TracerWindow::on_itemTree_doubleClicked(QMouseEvent *event)
{
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem()
        || m_tracer.currentCategory() != TracerItem::NODE)
        return;
    // With Ctrl the ViewNodeApart action runs, otherwise ViewNode.
    if (event->modifiers().testFlag(Qt::ControlModifier))
        on_action_ViewNodeApart_triggered();
    else
        on_action_ViewNode_triggered();
}

void TracerWindow::on_itemTree_keyPressed(QKeyEvent *event)
{
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem())
        return;
    // Only Return and Enter act here.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (m_tracer.currentCategory() == TracerItem::PROJECT) {
        // Enter on a project views its nodes; on a node it runs ViewNode, or ViewNodeApart with
        // Ctrl.
        on_action_ViewNodes_triggered();
    } else if (m_tracer.currentCategory() == TracerItem::NODE) {
        if (event->modifiers().testFlag(Qt::ControlModifier))
            on_action_ViewNodeApart_triggered();
        else
            on_action_ViewNode_triggered();
    }
}

void TracerWindow::on_action_ToggleItemTree_toggled(bool checked)
{
    m_itemTree->setVisible(checked);
    updateLeftColumn();
}

void TracerWindow::on_action_TogglePropBrowser_toggled(bool checked)
{
    m_propertyTable->setVisible(checked);
    updateLeftColumn();
}

void TracerWindow::on_action_ToggleTaskStats_toggled(bool checked)
{
    m_statsArea->setVisible(checked);
    updateLeftColumn();
}

// The left column goes when all three of its panels are hidden.
void TracerWindow::updateLeftColumn()
{
    // isHidden is used instead of isVisible because every panel reads as invisible while the
    // column is hidden, and the column could then never come back.
    m_leftSplitter->setVisible(!m_itemTree->isHidden() || !m_propertyTable->isHidden() || !m_statsArea->isHidden());
}

// --- Menus of actions ------------------------------------------------------

void TracerWindow::on_action_MenuMode_Select_triggered()
{
    popupCarriedMenu(ActionId::MenuMode);
}

void TracerWindow::on_action_ResentNodes_triggered()
{
    popupCarriedMenu(ActionId::RecentNodes);
}

void TracerWindow::on_action_ResentProjects_triggered()
{
    popupCarriedMenu(ActionId::RecentProjects);
}

void TracerWindow::on_action_ViewList_triggered()
{
    popupCarriedMenu(ActionId::ViewList);
}

void TracerWindow::on_action_MenuModesGroup_Select_triggered(QAction *chosen)
{
    // Any action other than the first three picks menus and tool bars.
    if (chosen == action(ActionId::ModeTabs))
        m_smartMenu->setMode(SmartMenu::Tabs);
    else if (chosen == action(ActionId::ModeToolbars))
        m_smartMenu->setMode(SmartMenu::Toolbars);
    else if (chosen == action(ActionId::ModeMenus))
        m_smartMenu->setMode(SmartMenu::Menus);
    else
        m_smartMenu->setMode(SmartMenu::MenusAndToolbars);
}

void TracerWindow::on_action_Settings_triggered()
{
    // Each trigger makes a new settings window, which deletes itself when closed.
    m_settingsWindow = new SettingsWindow(this);
    m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsWindow->show();
}

void TracerWindow::on_action_Manual_triggered()
{
    // sizeof counts the terminating zero, so the command sent ends with it.
    m_tracer.showHelp(QByteArray(ManualStartPage, sizeof ManualStartPage));
}

// --- Recent lists ------------------------------------------------------------

void TracerWindow::addToRecentLists(const QString &path)
{
    m_recentNodes.add(path);
    // The project list records the folder holding the file.
    m_recentProjects.add(QFileInfo(path).absolutePath());
}

void TracerWindow::on_settingsUpdatingNotify(const QString &key)
{
    m_recentNodes.settingChanged(key);
    m_recentProjects.settingChanged(key);
}

// --- Opening files -----------------------------------------------------------

Node *TracerWindow::openWithProgress(const QString &path, int source)
{
    // The progress object lives exactly as long as the openNode call and goes when this function
    // returns.
    const LoadProgress progress(this, path);
    return m_tracer.openNode(path, source);
}

void TracerWindow::showNodeInTree(Node *node)
{
    m_treeRoot->setExpanded(true);
    // The project may have no item in the tree; then only the root is expanded.
    if (QTreeWidgetItem *projectItem = m_treeMirror->projectItem(node->project()))
        projectItem->setExpanded(true);
}

void TracerWindow::openAndView(const QString &path, int source)
{
    Node *node = openWithProgress(path, source);
    // Only a successful open is added to the recent lists and the tree.
    if (node) {
        addToRecentLists(path);
        showNodeInTree(node);
    }
    viewNode(node, false);
}

void TracerWindow::on_action_OpenNode_triggered()
{
    // The dialog starts at the most recent trace file, or at the program's folder when the list is
    // empty.
    openTraceFiles(recentTraceStart(false));
}

void TracerWindow::openTraceFiles(const QString &start)
{
    for (const QString &path : askForTraceFiles(QStringLiteral("Open Tracefiles"), start, true))
        openAndView(path, Tracer::FROM_TRACER);
}

QStringList TracerWindow::askForTraceFiles(const QString &title, const QString &start, bool several)
{
    const QString filter = QStringLiteral("Tracefiles (*.trace *.trace2)");
    if (several)
        return QFileDialog::getOpenFileNames(this, title, start, filter);
    const QString path = QFileDialog::getOpenFileName(this, title, start, filter);
    // A cancelled single-file dialog gives an empty list rather than a list with one empty path.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString TracerWindow::recentTraceStart(bool inFolder) const
{
    const QStringList &recent = m_recentNodes.entries();
    if (recent.isEmpty())
        return QCoreApplication::applicationDirPath();
    // Example: with /data/a.trace first in the list, inFolder gives /data, and otherwise the file
    // itself.
    return inFolder ? QFileInfo(recent.first()).absolutePath() : recent.first();
}

void TracerWindow::on_menu_RecentNodes_triggered(QAction *action)
{
    // The action's text is the stored path.
    openAndView(action->text(), Tracer::FROM_TRACER);
}

void TracerWindow::on_menu_RecentProjects_triggered(QAction *action)
{
    // A recent project entry is a folder, so the file dialog opens there to pick files.
    openTraceFiles(action->text());
}

void TracerWindow::on_addNodeFromReceiver(const QString &traceFilePath)
{
    openAndView(traceFilePath, Tracer::FROM_RECEIVER);
}

// --- Exports and timing statistics -------------------------------------------

void TracerWindow::on_action_Export_triggered()
{
    popupCarriedMenu(ActionId::Export);
}

bool TracerWindow::exportTraceEvents(const QString &path)
{
    const NodeViewWindow *view = currentNodeView();
    // Without an active view nothing is written and false is returned.
    return view && ViewExport::saveTraceEvents(*view, path);
}

bool TracerWindow::exportEventList(const QString &path)
{
    const NodeViewWindow *view = currentNodeView();
    return view && ViewExport::saveEventList(*view, path);
}

bool TracerWindow::exportImage(const QString &path)
{
    NodeViewWindow *view = currentNodeView();
    return view && ViewExport::saveImage(*view, path);
}

void TracerWindow::on_action_ExportTraceEvent_triggered()
{
    ExportDialogs::exportTraceEvents(this, currentNodeView());
}

void TracerWindow::on_action_ExportCsv_triggered()
{
    ExportDialogs::exportEventList(this, currentNodeView());
}

void TracerWindow::on_action_ExportImage_triggered()
{
    ExportDialogs::exportImage(this, currentNodeView());
}

// The current item's node, or else the active view's.
void TracerWindow::on_action_TimingStats_triggered()
{
    Node *node = currentNode();
    if (!node && currentNodeView())
        node = currentNodeView()->currentNode();
    if (node)
        showTimingStats(node);
}

// One window per node; it closes itself when the node goes.
TimingStatsWindow *TracerWindow::showTimingStats(Node *node)
{
    // Only direct children are searched. A window already showing this node is reused and brought
    // to the front instead of making a second one.
    for (TimingStatsWindow *window : findChildren<TimingStatsWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window->node() == node) {
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    // Making it a child of this window lets the search above find it next time.
    auto *window = new TimingStatsWindow(node, this);
    connect(window, &TimingStatsWindow::eventsChosen, this, &TracerWindow::showEvents);
    window->show();
    return window;
}

void TracerWindow::showEvents(Node *node, int first, int last)
{
    if (!node || !node->project())
        return;
    viewNode(node, false);
    // After viewNode, the first view of the node's project is scrolled to the chosen event range.
    const QList<NodeViewWindow *> views = m_views->projectViews(node->project());
    // If no view exists for the project, nothing is shown.
    if (views.isEmpty())
        return;
    NodeViewWindow *view = views.first();
    view->showEventRange(first, last);
}

// --- Find, go to and the legend ---------------------------------------------

void TracerWindow::on_action_Find_triggered()
{
    if (NodeViewWindow *view = currentNodeView())
        view->showFindBar();
}

void TracerWindow::on_action_FindNext_triggered()
{
    if (NodeViewWindow *view = currentNodeView())
        view->find(FindDirection::Next);
}

void TracerWindow::on_action_FindPrevious_triggered()
{
    if (NodeViewWindow *view = currentNodeView())
        view->find(FindDirection::Previous);
}

void TracerWindow::on_action_GoToTime_triggered()
{
    if (NodeViewWindow *view = currentNodeView())
        GoToDialogs::goToTime(this, *view);
}

void TracerWindow::on_action_GoToEvent_triggered()
{
    if (NodeViewWindow *view = currentNodeView())
        GoToDialogs::goToEvent(this, *view);
}

void TracerWindow::on_action_Legend_triggered()
{
    // The legend is made once, on first use, and kept. It follows later settings changes through
    // refresh.
    if (!m_legendWindow) {
        m_legendWindow = new LegendWindow(this);
        connect(&m_tracer, &Tracer::settingsUpdatingNotify, m_legendWindow, &LegendWindow::refresh);
    }
    // Showing, raising and activating brings an existing legend to the front as well.
    m_legendWindow->show();
    m_legendWindow->raise();
    m_legendWindow->activateWindow();
}
