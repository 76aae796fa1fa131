#include "tracerwindow.h"

#include "itemtree.h"
#include "loadprogress.h"
#include "node.h"
#include "project.h"
#include "settingswindow.h"
#include "smartmenu.h"
#include "taskstatchart.h"
#include "tracefilereceiver.h"
#include "shellresources.h"
#include "tracer.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString IconDir = QStringLiteral(":/interface/resources/");

QIcon icon(const QString &name)
{
    return QIcon(IconDir + name);
}

const char *const WidthKey = "application/main_window/width";
const char *const HeightKey = "application/main_window/height";
const char *const LeftKey = "application/main_window/left";
const char *const TopKey = "application/main_window/top";
const char *const MaximizedKey = "application/main_window/maximized";
const char *const RecentNodesKey = "application/recent_nodes";
const char *const RecentProjectsKey = "application/recent_projects";

// The remote-control command that shows the manual's first page.
const char ManualStartPage[] = "setSource qthelp://org.fennic.tessary/doc/index.html";

}

TracerWindow::TracerWindow(Tracer &tracer, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_tracer(tracer)
{
    initShellResources();
    setWindowTitle(QStringLiteral("Tessary %1").arg(QLatin1String(Version)));
    setWindowIcon(icon(QStringLiteral("tessary_32.png")));
    readGeometry();

    m_smartMenu = new SmartMenu(this, this);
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
    // The projects own their tree items; they may outlive the tree.
    m_treeRoot->takeChildren();

    writeGeometry();
    saveRecentNodes();
    saveRecentProjects();
}

void TracerWindow::readGeometry()
{
    const QSettings settings;
    resize(settings.value(QLatin1String(WidthKey), 500).toInt(), settings.value(QLatin1String(HeightKey), 400).toInt());
    move(settings.value(QLatin1String(LeftKey), 0).toInt(), settings.value(QLatin1String(TopKey), 0).toInt());
    if (settings.value(QLatin1String(MaximizedKey), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TracerWindow::writeGeometry()
{
    QSettings settings;
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    settings.setValue(QLatin1String(MaximizedKey), maximized);
    // A maximized window keeps the size and place it will return to.
    if (maximized)
        return;
    settings.setValue(QLatin1String(HeightKey), QString::number(height()));
    settings.setValue(QLatin1String(WidthKey), QString::number(width()));
    settings.setValue(QLatin1String(LeftKey), QString::number(pos().x()));
    settings.setValue(QLatin1String(TopKey), QString::number(pos().y()));
}

QAction *TracerWindow::makeAction(const char *objectName, const QString &text, const QString &iconName,
                                  const QString &toolTip, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    if (!iconName.isEmpty())
        action->setIcon(icon(iconName));
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void TracerWindow::createActions()
{
    m_actionOpenNode = makeAction("action_OpenNode", QStringLiteral("Open Node Tracefile"), QStringLiteral("folder_24.png"),
                                  QStringLiteral("Open Node Tracefile (Ctrl+N)"), QKeySequence(QStringLiteral("Ctrl+N")));
    m_actionRecentNodes = makeAction("action_RecentNodes", QStringLiteral("Recent Node Tracefiles"),
                                     QStringLiteral("node_recent_24.png"));
    m_actionRecentProjects = makeAction("action_RecentProjects", QStringLiteral("Recent Projects"),
                                        QStringLiteral("node_area_recent_24.png"));
    m_actionToggleItemTree = makeAction("action_ToggleItemTree", QStringLiteral("Toggle Node Tree"), QStringLiteral("items_24.png"),
                                        QStringLiteral("Toggle Node Tree (F5)"), QKeySequence(QStringLiteral("F5")));
    m_actionTogglePropBrowser = makeAction("action_TogglePropBrowser", QStringLiteral("Toggle Property Browser"),
                                           QStringLiteral("prop_browser_24.png"),
                                           QStringLiteral("Toggle Property Browser (F6)"), QKeySequence(QStringLiteral("F6")));
    m_actionToggleTaskStats = makeAction("action_ToggleTaskStats", QStringLiteral("Toggle Task Stats"), QStringLiteral("stats_24.png"),
                                         QStringLiteral("Toggle Task Stats (F7)"), QKeySequence(QStringLiteral("F7")));
    for (QAction *toggle : {m_actionToggleItemTree, m_actionTogglePropBrowser, m_actionToggleTaskStats}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    m_actionSettings = makeAction("action_Settings", QStringLiteral("Settings..."), QStringLiteral("settings_24.png"));
    m_actionMenuMode = makeAction("action_MenuMode", QStringLiteral("Menu Mode"), QStringLiteral("menu_modes.png"));
    m_actionModeTabs = makeAction("action_ModeTabs", QStringLiteral("Tabs"), QString());
    m_actionModeToolbars = makeAction("action_ModeToolbars", QStringLiteral("Toolbars"), QString());
    m_actionModeMenus = makeAction("action_ModeMenus", QStringLiteral("Menus"), QString());
    m_actionModeMenusToolbars = makeAction("action_ModeMenusToolbars", QStringLiteral("Menus + Toolbars"), QString());
    m_menuModesGroup = new QActionGroup(this);
    m_menuModesGroup->setExclusive(true);
    m_actionViewList = makeAction("action_ViewList", QStringLiteral("View List"), QStringLiteral("views_24.png"));
    m_actionTileViews = makeAction("action_TileViews", QStringLiteral("Tile Views"), QStringLiteral("views_tiled_24.png"));
    m_actionTileViewsVertically = makeAction("action_TileViewsVertically", QStringLiteral("Tile Views Vertically"),
                                             QStringLiteral("views_tiled_vertically_24.png"));
    m_actionCascadeViews = makeAction("action_CascadeViews", QStringLiteral("Cascade Views"), QStringLiteral("views_cascaded_24.png"));
    m_actionFitViews = makeAction("action_FitViews", QStringLiteral("Fit Views"), QStringLiteral("view_unwrap_24.png"));
    m_actionCloseView = makeAction("action_CloseView", QStringLiteral("Close Active View"), QStringLiteral("view_close_24.png"));
    m_actionCloseAllViews = makeAction("action_CloseAllViews", QStringLiteral("Close All Views"), QStringLiteral("views_close_24.png"));
    m_actionCloseNode = makeAction("action_CloseNode", QStringLiteral("Close Node"), QStringLiteral("node_close_24.png"),
                                   QStringLiteral("Close Node (Ctrl+F4)"), QKeySequence(QStringLiteral("Ctrl+F4")));
    m_actionViewNode = makeAction("action_ViewNode", QStringLiteral("View Node"), QStringLiteral("node_view_24.png"),
                                  QStringLiteral("View Node (Enter)"));
    m_actionViewNodeApart = makeAction("action_ViewNodeApart", QStringLiteral("View Node Apart"),
                                       QStringLiteral("node_view_apart_24.png"), QStringLiteral("View Node Apart (Ctrl+Enter)"));
    m_actionCloseProject = makeAction("action_CloseProject", QStringLiteral("Close Project"), QStringLiteral("node_area_close_24.png"),
                                      QStringLiteral("Close Project (Shift+F4)"), QKeySequence(QStringLiteral("Shift+F4")));
    m_actionViewNodes = makeAction("action_ViewNodes", QStringLiteral("View All Project Nodes (Enter)"),
                                   QStringLiteral("nodes_view_24.png"));
    m_actionScrollSync = makeAction("action_ScrollSync", QStringLiteral("Scroll Synchronization"), QStringLiteral("synchro_24.png"),
                                    QStringLiteral("Scroll Synchronization (F8)"), QKeySequence(QStringLiteral("F8")));
    m_actionScrollSync->setCheckable(true);
    m_actionScrollSync->setChecked(true);
    m_actionAxisMode = makeAction("action_AxisMode", QStringLiteral("Linear Mode"), QStringLiteral("mode_lin.png"),
                                  QStringLiteral("Linear Mode (F9)"), QKeySequence(QStringLiteral("F9")));
    m_actionLinearMode = makeAction("action_LinearMode", QStringLiteral("Linear Mode"), QStringLiteral("mode_lin.png"));
    m_actionLogMode = makeAction("action_LogMode", QStringLiteral("Logarithmic Mode"), QStringLiteral("mode_log.png"));
    m_actionHeader = makeAction("action_Header", QStringLiteral("External Header"), QStringLiteral("external_header.png"),
                                QStringLiteral("External Header (F10)"), QKeySequence(QStringLiteral("F10")));
    m_actionInternalHeader = makeAction("action_InternalHeader", QStringLiteral("Internal Header"), QStringLiteral("internal_header.png"));
    m_actionExternalHeader = makeAction("action_ExternalHeader", QStringLiteral("External Header"), QStringLiteral("external_header.png"));
    m_actionZoomIn = makeAction("action_ZoomIn", QStringLiteral("Zoom In"), QStringLiteral("zoom_in_24.png"),
                                QStringLiteral("Zoom In (+)"), QKeySequence(Qt::Key_Plus));
    m_actionZoomOut = makeAction("action_ZoomOut", QStringLiteral("Zoom Out"), QStringLiteral("zoom_out_24.png"),
                                 QStringLiteral("Zoom Out (-)"), QKeySequence(Qt::Key_Minus));
    m_actionZoomIn->setAutoRepeat(true);
    m_actionZoomOut->setAutoRepeat(true);
    m_actionHelp = makeAction("action_Manual", QStringLiteral("Help Contents"), QStringLiteral("manual_24.png"),
                              QStringLiteral("Help Contents (F1)"), QKeySequence(QStringLiteral("F1")));

    m_recentNodesMenu = new QMenu(this);
    m_actionRecentNodes->setMenu(m_recentNodesMenu);
    m_recentProjectsMenu = new QMenu(this);
    m_actionRecentProjects->setMenu(m_recentProjectsMenu);
    loadRecentNodes();
    loadRecentProjects();

    m_menuModeMenu = new QMenu(this);
    const QList<QAction *> modeActions = {m_actionModeTabs, m_actionModeToolbars, m_actionModeMenus, m_actionModeMenusToolbars};
    for (QAction *modeAction : modeActions) {
        modeAction->setCheckable(true);
        m_menuModeMenu->addAction(modeAction);
        m_menuModesGroup->addAction(modeAction);
    }
    if (m_smartMenu->mode() >= 0 && m_smartMenu->mode() < modeActions.size())
        modeActions.at(m_smartMenu->mode())->setChecked(true);
    m_actionMenuMode->setMenu(m_menuModeMenu);

    m_viewListMenu = new QMenu(this);
    m_actionViewList->setMenu(m_viewListMenu);
    m_modeMenu = new QMenu(this);
    m_modeMenu->addAction(m_actionLinearMode);
    m_modeMenu->addAction(m_actionLogMode);
    m_actionAxisMode->setMenu(m_modeMenu);
    m_headerMenu = new QMenu(this);
    m_headerMenu->addAction(m_actionInternalHeader);
    m_headerMenu->addAction(m_actionExternalHeader);
    m_actionHeader->setMenu(m_headerMenu);
}

void TracerWindow::createGroups()
{
    m_smartMenu->addGroup(FileGroup, icon(QStringLiteral("node_16.png")), QStringLiteral("File"));
    m_smartMenu->addGroupAction(FileGroup, m_actionOpenNode);
    m_smartMenu->addGroupSeparator(FileGroup);
    m_smartMenu->addGroupAction(FileGroup, m_actionRecentNodes);
    m_smartMenu->addGroupAction(FileGroup, m_actionRecentProjects);

    m_smartMenu->addGroup(TracerGroup, icon(QStringLiteral("tracer_16.png")), QStringLiteral("Tracer"));
    m_smartMenu->addGroupAction(TracerGroup, m_actionToggleItemTree);
    m_smartMenu->addGroupAction(TracerGroup, m_actionTogglePropBrowser);
    m_smartMenu->addGroupAction(TracerGroup, m_actionToggleTaskStats);
    m_smartMenu->addGroupSeparator(TracerGroup);
    m_smartMenu->addGroupAction(TracerGroup, m_actionMenuMode);
    m_smartMenu->addGroupSeparator(TracerGroup);
    m_smartMenu->addGroupAction(TracerGroup, m_actionSettings);

    m_smartMenu->addGroup(ViewsGroup, icon(QStringLiteral("views_16.png")), QStringLiteral("Views"));
    m_smartMenu->addGroupAction(ViewsGroup, m_actionViewList);
    m_smartMenu->addGroupSeparator(ViewsGroup);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionTileViews);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionTileViewsVertically);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionCascadeViews);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionFitViews);
    m_smartMenu->addGroupSeparator(ViewsGroup);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionCloseView);
    m_smartMenu->addGroupAction(ViewsGroup, m_actionCloseAllViews);

    m_smartMenu->addGroup(ProjectGroup, icon(QStringLiteral("node_area_16.png")), QStringLiteral("Project"));
    m_smartMenu->addGroupAction(ProjectGroup, m_actionViewNodes);
    m_smartMenu->addGroupSeparator(ProjectGroup);
    m_smartMenu->addGroupAction(ProjectGroup, m_actionCloseProject);

    m_smartMenu->addGroup(NodeGroup, icon(QStringLiteral("node_view_16.png")), QStringLiteral("Node"));
    m_smartMenu->addGroupAction(NodeGroup, m_actionViewNode);
    m_smartMenu->addGroupAction(NodeGroup, m_actionViewNodeApart);
    m_smartMenu->addGroupSeparator(NodeGroup);
    m_smartMenu->addGroupAction(NodeGroup, m_actionCloseNode);

    m_smartMenu->addGroup(ViewGroup, icon(QStringLiteral("view_16.png")), QStringLiteral("View"));
    m_smartMenu->addGroupAction(ViewGroup, m_actionScrollSync);
    m_smartMenu->addGroupAction(ViewGroup, m_actionAxisMode);
    m_smartMenu->addGroupAction(ViewGroup, m_actionHeader);
    m_smartMenu->addGroupSeparator(ViewGroup);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomIn);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomOut);

    m_smartMenu->addGroup(HelpGroup, icon(QStringLiteral("manual_24.png")), QStringLiteral("Help"));
    m_smartMenu->addGroupAction(HelpGroup, m_actionHelp);

    for (int group : {ViewsGroup, ProjectGroup, NodeGroup, ViewGroup})
        m_smartMenu->setGroupEnabled(group, false);
}

void TracerWindow::createContextMenus()
{
    m_projectMenu = new QMenu(this);
    m_projectMenu->addAction(m_actionViewNodes);
    m_projectMenu->addSeparator();
    m_projectMenu->addAction(m_actionCloseProject);

    m_nodeMenu = new QMenu(this);
    m_nodeMenu->addAction(m_actionViewNode);
    m_nodeMenu->addAction(m_actionViewNodeApart);
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(m_actionCloseNode);
}

void TracerWindow::createCentralWidget()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal);

    m_itemTree = new ItemTree;
    m_itemTree->setHeaderLabel(QStringLiteral("Node Tree"));
    m_treeRoot = new QTreeWidgetItem(QStringList(QStringLiteral("Tessary")));
    m_treeRoot->setIcon(0, icon(QStringLiteral("node_view_16.png")));
    m_treeRoot->setData(0, TracerItem::CategoryRole, 0);
    m_treeRoot->setData(0, TracerItem::ItemRole, QVariant::fromValue<TracerItem *>(nullptr));
    m_itemTree->addTopLevelItem(m_treeRoot);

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

    m_mdiArea = new QMdiArea;
    m_mdiArea->setViewMode(QMdiArea::TabbedView);

    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(m_mdiArea);
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_smartMenu, 0);
    layout->addWidget(m_mainSplitter, 0);
    setCentralWidget(central);
}

void TracerWindow::createConnections()
{
    connect(&m_tracer, &Tracer::settingsUpdatingNotify, this, &TracerWindow::on_settingsUpdatingNotify);

    connect(m_actionSettings, &QAction::triggered, this, &TracerWindow::on_action_Settings_triggered);
    connect(m_actionOpenNode, &QAction::triggered, this, &TracerWindow::on_action_OpenNode_triggered);
    connect(m_actionToggleItemTree, &QAction::toggled, this, &TracerWindow::on_action_ToggleItemTree_toggled);
    connect(m_actionTogglePropBrowser, &QAction::toggled, this, &TracerWindow::on_action_TogglePropBrowser_toggled);
    connect(m_actionToggleTaskStats, &QAction::toggled, this, &TracerWindow::on_action_ToggleTaskStats_toggled);
    connect(m_actionMenuMode, &QAction::triggered, this, &TracerWindow::on_action_MenuMode_Select_triggered);
    connect(m_actionCloseNode, &QAction::triggered, this, &TracerWindow::on_action_CloseNode_triggered);
    connect(m_actionRecentNodes, &QAction::triggered, this, &TracerWindow::on_action_ResentNodes_triggered);
    connect(m_actionRecentProjects, &QAction::triggered, this, &TracerWindow::on_action_ResentProjects_triggered);
    connect(m_actionCloseProject, &QAction::triggered, this, &TracerWindow::on_action_CloseProject_triggered);
    connect(m_actionViewNode, &QAction::triggered, this, &TracerWindow::on_action_ViewNode_triggered);
    connect(m_actionViewNodeApart, &QAction::triggered, this, &TracerWindow::on_action_ViewNodeApart_triggered);
    connect(m_actionViewNodes, &QAction::triggered, this, &TracerWindow::on_action_ViewNodes_triggered);
    connect(m_actionViewList, &QAction::triggered, this, &TracerWindow::on_action_ViewList_triggered);
    connect(m_actionTileViews, &QAction::triggered, m_mdiArea, &QMdiArea::tileSubWindows);
    connect(m_actionTileViewsVertically, &QAction::triggered, this, &TracerWindow::on_action_TileViewsVertically);
    connect(m_actionCascadeViews, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(m_actionFitViews, &QAction::triggered, this, &TracerWindow::on_action_UnwrapViews_triggered);
    connect(m_actionCloseView, &QAction::triggered, this, &TracerWindow::on_action_CloseView_triggered);
    connect(m_actionCloseAllViews, &QAction::triggered, this, &TracerWindow::on_action_CloseAllViews_triggered);
    connect(m_actionScrollSync, &QAction::toggled, this, &TracerWindow::on_action_EventChart_Synchro_toggled);
    connect(m_actionAxisMode, &QAction::triggered, this, &TracerWindow::on_action_EventChart_ToggleMode);
    connect(m_actionLinearMode, &QAction::triggered, this, &TracerWindow::on_action_EventChart_LinMode);
    connect(m_actionLogMode, &QAction::triggered, this, &TracerWindow::on_action_EventChart_LogMode);
    connect(m_actionHeader, &QAction::triggered, this, &TracerWindow::on_action_EventChart_ToggleHeader);
    connect(m_actionInternalHeader, &QAction::triggered, this, &TracerWindow::on_action_EventChart_InternalHeader);
    connect(m_actionExternalHeader, &QAction::triggered, this, &TracerWindow::on_action_EventChart_ExternalHeader);
    connect(m_actionZoomIn, &QAction::triggered, this, &TracerWindow::on_action_EventChart_ZoomIn);
    connect(m_actionZoomOut, &QAction::triggered, this, &TracerWindow::on_action_EventChart_ZoomOut);
    connect(m_actionHelp, &QAction::triggered, this, &TracerWindow::on_action_Manual_triggered);

    connect(m_menuModesGroup, &QActionGroup::triggered, this, &TracerWindow::on_action_MenuModesGroup_Select_triggered);
    connect(m_recentNodesMenu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentNodes_triggered);
    connect(m_recentProjectsMenu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentProjects_triggered);
    connect(m_itemTree, &QTreeWidget::currentItemChanged, this, &TracerWindow::on_itemTree_currentItemChanged);
    connect(&m_tracer, &Tracer::curTracerItem_Changed, m_taskStatChart, &TaskStatChart::on_curTracerItem_Changed);
    connect(&m_tracer, &Tracer::curNode_Changed, m_taskStatChart, &TaskStatChart::on_curNode_Changed);
    connect(&m_tracer, &Tracer::curTracerItem_Changed, this, &TracerWindow::on_curTracerItem_Changed);
    if (TraceFileReceiver *receiver = m_tracer.receiver())
        connect(receiver, &TraceFileReceiver::addNodeFromReceiver, this, &TracerWindow::on_addNodeFromReceiver);
    connect(this, &TracerWindow::curNode_Changed, &m_tracer, &Tracer::on_curNode_Changed);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TracerWindow::on_subWindowActivated);
    connect(m_itemTree, &ItemTree::itemTree_contextMenu, this, &TracerWindow::on_itemTree_contextMenu);
    connect(m_itemTree, &ItemTree::itemTree_doubleClicked, this, &TracerWindow::on_itemTree_doubleClicked);
    connect(m_itemTree, &ItemTree::itemTree_keyPressed, this, &TracerWindow::on_itemTree_keyPressed);
}

QList<NodeViewWindow *> TracerWindow::nodeViews() const
{
    QList<NodeViewWindow *> views;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto *view = qobject_cast<NodeViewWindow *>(window);
        if (view && view->viewKind() == ViewWindow::NodeView)
            views.append(view);
    }
    return views;
}

NodeViewWindow *TracerWindow::currentNodeView() const
{
    auto *view = qobject_cast<NodeViewWindow *>(m_mdiArea->currentSubWindow());
    return view && view->viewKind() == ViewWindow::NodeView ? view : nullptr;
}

// The node of the current item: a node, its Tasks or Hubs entry, an event
// range of it, or the node of a task or hub.
Node *TracerWindow::currentNode() const
{
    TracerItem *item = m_tracer.currentItem();
    if (!item)
        return nullptr;
    switch (m_tracer.currentCategory()) {
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK_EVENT_RANGE:
        return qobject_cast<Node *>(item);
    case TracerItem::TASK:
    case TracerItem::HUB:
    case TracerItem::TASK_EVENT: {
        auto *nodeItem = qobject_cast<NodeItem *>(item);
        return nodeItem ? nodeItem->node() : nullptr;
    }
    default:
        return nullptr;
    }
}

Project *TracerWindow::currentProject() const
{
    if (m_tracer.currentCategory() == TracerItem::PROJECT)
        return qobject_cast<Project *>(m_tracer.currentItem());
    switch (m_tracer.currentCategory()) {
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK:
    case TracerItem::HUB: {
        Node *node = currentNode();
        return node ? node->project() : nullptr;
    }
    default:
        return nullptr;
    }
}

// --- Item tree, current item and panels -----------------------------------

void TracerWindow::on_itemTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!current)
        return;
    auto *item = current->data(0, TracerItem::ItemRole).value<TracerItem *>();
    m_tracer.setCurrentItem(item, current->data(0, TracerItem::CategoryRole).toInt(), 0, 0);
}

void TracerWindow::on_curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2)
{
    if (!tracerItem) {
        m_smartMenu->setGroupEnabled(NodeGroup, false);
        m_smartMenu->setGroupEnabled(ProjectGroup, false);
        m_propertyTable->clearContents();
        m_propertyTable->setRowCount(0);
        return;
    }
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
    tracerItem->showProperties(category, m_propertyTable, data1, data2);
}

void TracerWindow::on_itemTree_contextMenu(QContextMenuEvent *event)
{
    if (QTreeWidgetItem *item = m_itemTree->itemAt(event->pos()))
        m_itemTree->setCurrentItem(item);
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem())
        return;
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
    if (event->modifiers().testFlag(Qt::ControlModifier))
        on_action_ViewNodeApart_triggered();
    else
        on_action_ViewNode_triggered();
}

void TracerWindow::on_itemTree_keyPressed(QKeyEvent *event)
{
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem())
        return;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (m_tracer.currentCategory() == TracerItem::PROJECT) {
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
    m_leftSplitter->setVisible(!m_itemTree->isHidden() || !m_propertyTable->isHidden() || !m_statsArea->isHidden());
}

// --- Menus of actions ------------------------------------------------------

void TracerWindow::on_action_MenuMode_Select_triggered()
{
    popupActionMenu(m_actionMenuMode, TracerGroup, m_menuModeMenu);
}

void TracerWindow::on_action_ResentNodes_triggered()
{
    popupActionMenu(m_actionRecentNodes, FileGroup, m_recentNodesMenu);
}

void TracerWindow::on_action_ResentProjects_triggered()
{
    popupActionMenu(m_actionRecentProjects, FileGroup, m_recentProjectsMenu);
}

void TracerWindow::on_action_ViewList_triggered()
{
    popupActionMenu(m_actionViewList, ViewsGroup, m_viewListMenu);
}

// Opens the menu under the action's button in the group's tool bar; in the
// menus-only mode, where no tool bar shows, under the group's menu title.
void TracerWindow::popupActionMenu(QAction *action, int group, QMenu *menu)
{
    QToolBar *toolBar = m_smartMenu->groupToolBar(group);
    QWidget *button = toolBar ? toolBar->widgetForAction(action) : nullptr;
    if (button && button->isVisible()) {
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
        return;
    }
    QMenu *groupMenu = m_smartMenu->groupMenu(group);
    if (menuBar()->isVisible() && groupMenu) {
        const QRect title = menuBar()->actionGeometry(groupMenu->menuAction());
        menu->popup(menuBar()->mapToGlobal(title.bottomLeft()));
        return;
    }
    menu->popup(QCursor::pos());
}

void TracerWindow::on_action_MenuModesGroup_Select_triggered(QAction *action)
{
    if (action == m_actionModeTabs)
        m_smartMenu->setMode(SmartMenu::Tabs);
    else if (action == m_actionModeToolbars)
        m_smartMenu->setMode(SmartMenu::Toolbars);
    else if (action == m_actionModeMenus)
        m_smartMenu->setMode(SmartMenu::Menus);
    else
        m_smartMenu->setMode(SmartMenu::MenusAndToolbars);
}

void TracerWindow::on_action_Settings_triggered()
{
    m_settingsWindow = new SettingsWindow(this);
    m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsWindow->show();
}

void TracerWindow::on_action_Manual_triggered()
{
    m_tracer.showHelp(QByteArray(ManualStartPage, sizeof ManualStartPage));
}

// --- Arranging views ---------------------------------------------------------

void TracerWindow::on_action_TileViewsVertically()
{
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    const int height = m_mdiArea->height() / int(windows.size());
    for (int i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(0, i * height, m_mdiArea->width(), height);
}

void TracerWindow::on_action_UnwrapViews_triggered()
{
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        window->setGeometry(0, 0, m_mdiArea->width(), m_mdiArea->height());
}

// --- Chart commands on the active view ---------------------------------------

void TracerWindow::on_action_EventChart_Synchro_toggled(bool checked)
{
    if (NodeViewWindow *view = currentNodeView())
        view->setScrollSync(checked);
}

void TracerWindow::on_action_EventChart_LinMode()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    view->setLinearMode(true);
    m_actionAxisMode->setIcon(icon(QStringLiteral("mode_lin.png")));
    m_actionAxisMode->setText(QStringLiteral("Linear Mode (F9)"));
}

void TracerWindow::on_action_EventChart_LogMode()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    view->setLinearMode(false);
    m_actionAxisMode->setIcon(icon(QStringLiteral("mode_log.png")));
    m_actionAxisMode->setText(QStringLiteral("Logarythmic Mode (F9)"));
}

// The logarithmic axis is offered only for a view of one node.
void TracerWindow::on_action_EventChart_ToggleMode()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    if (view->nodeCount() > 1 || !view->isLinearMode())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

void TracerWindow::updateModeActions(NodeViewWindow *view)
{
    if (!view || view != currentNodeView())
        return;
    if (view->nodeCount() > 1) {
        on_action_EventChart_LinMode();
        m_actionLogMode->setEnabled(false);
        return;
    }
    m_actionLogMode->setEnabled(true);
    if (view->isLinearMode())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

void TracerWindow::on_action_EventChart_ZoomIn()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    if (!view->zoomIn())
        m_actionZoomIn->setEnabled(false);
    else if (!m_actionZoomOut->isEnabled())
        m_actionZoomOut->setEnabled(true);
}

void TracerWindow::on_action_EventChart_ZoomOut()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    if (!view->zoomOut())
        m_actionZoomOut->setEnabled(false);
    else if (!m_actionZoomIn->isEnabled())
        m_actionZoomIn->setEnabled(true);
}

void TracerWindow::on_viewStateChanged(NodeViewWindow::ViewStateItem state)
{
    if (state != NodeViewWindow::LAYOUT_CHANGED)
        return;
    if (NodeViewWindow *view = currentNodeView())
        m_actionZoomOut->setEnabled(view->chart()->canZoomOut());
}

void TracerWindow::on_subWindowActivated(QMdiSubWindow *window)
{
    auto *view = qobject_cast<NodeViewWindow *>(window);
    if (!view || view->viewKind() != ViewWindow::NodeView)
        return;
    updateModeActions(view);
    m_actionZoomOut->setEnabled(view->chart()->canZoomOut());
    m_actionScrollSync->setChecked(view->chart()->scrollSync());
    emit curNode_Changed(view->currentNode(), view);
}

void TracerWindow::on_view_viewedNodesWasRecounted(NodeViewWindow *view)
{
    if (view)
        updateModeActions(view);
}

// --- Header mode, one flag for all views -------------------------------------

void TracerWindow::on_action_EventChart_ToggleHeader()
{
    if (m_tracer.externalHeader())
        on_action_EventChart_InternalHeader();
    else
        on_action_EventChart_ExternalHeader();
}

void TracerWindow::on_action_EventChart_InternalHeader()
{
    m_tracer.setExternalHeader(false);
    for (NodeViewWindow *view : nodeViews())
        view->setExternalHeader(false);
    m_actionHeader->setIcon(icon(QStringLiteral("internal_header.png")));
    m_actionHeader->setText(QStringLiteral("Internal Header"));
    m_actionHeader->setToolTip(QStringLiteral("Internal Header (F10)"));
}

void TracerWindow::on_action_EventChart_ExternalHeader()
{
    m_tracer.setExternalHeader(true);
    for (NodeViewWindow *view : nodeViews())
        view->setExternalHeader(true);
    m_actionHeader->setIcon(icon(QStringLiteral("external_header.png")));
    m_actionHeader->setText(QStringLiteral("External Header"));
    m_actionHeader->setToolTip(QStringLiteral("External Header (F10)"));
}

// --- Recent lists ------------------------------------------------------------

void TracerWindow::loadRecentNodes()
{
    QSettings settings;
    const int size = settings.beginReadArray(QLatin1String(RecentNodesKey));
    const int count = qMin(size, m_tracer.recentNodesMaxCount());
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        auto *action = new QAction(icon(QStringLiteral("node_16.png")), settings.value(QStringLiteral("node")).toString(), this);
        m_recentNodesMenu->addAction(action);
    }
    settings.endArray();
}

void TracerWindow::loadRecentProjects()
{
    QSettings settings;
    const int size = settings.beginReadArray(QLatin1String(RecentProjectsKey));
    const int count = qMin(size, m_tracer.recentProjectsMaxCount());
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        auto *action = new QAction(icon(QStringLiteral("node_area_16.png")),
                                   settings.value(QStringLiteral("project")).toString(), this);
        m_recentProjectsMenu->addAction(action);
    }
    settings.endArray();
}

void TracerWindow::saveRecentNodes()
{
    QSettings settings;
    const QList<QAction *> entries = m_recentNodesMenu->actions();
    settings.beginWriteArray(QLatin1String(RecentNodesKey), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("node"), entries.at(i)->text());
    }
    settings.endArray();
}

void TracerWindow::saveRecentProjects()
{
    QSettings settings;
    const QList<QAction *> entries = m_recentProjectsMenu->actions();
    settings.beginWriteArray(QLatin1String(RecentProjectsKey), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("project"), entries.at(i)->text());
    }
    settings.endArray();
}

void TracerWindow::clearMenu(QMenu *menu)
{
    // The entries belong to the window; deleting one takes it off the menu.
    const QList<QAction *> entries = menu->actions();
    qDeleteAll(entries);
}

void TracerWindow::addRecentEntry(const QString &text, QMenu *menu, int limit, const QIcon &entryIcon)
{
    if (!menu)
        return;
    QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        if (entry->text() == text) {
            if (entry != entries.first()) {
                menu->removeAction(entry);
                menu->insertAction(menu->actions().value(0), entry);
            }
            return;
        }
    }
    // Cut down to make room; a limit of 0 keeps the list empty.
    while (!entries.isEmpty() && entries.size() >= limit)
        delete entries.takeLast();
    if (limit <= 0)
        return;
    auto *entry = new QAction(entryIcon, text, this);
    menu->insertAction(entries.value(0), entry);
}

void TracerWindow::addToRecentLists(const QString &path)
{
    addRecentEntry(path, m_recentNodesMenu, m_tracer.recentNodesMaxCount(), icon(QStringLiteral("node_16.png")));
    addRecentEntry(QFileInfo(path).absolutePath(), m_recentProjectsMenu, m_tracer.recentProjectsMaxCount(),
                   icon(QStringLiteral("node_area_16.png")));
}

void TracerWindow::on_settingsUpdatingNotify(const QString &key)
{
    if (key == QLatin1String("recent_nodes_max_count")) {
        saveRecentNodes();
        clearMenu(m_recentNodesMenu);
        loadRecentNodes();
    } else if (key == QLatin1String("recent_projects_max_count")) {
        saveRecentProjects();
        clearMenu(m_recentProjectsMenu);
        loadRecentProjects();
    }
}

// --- Opening files -----------------------------------------------------------

Node *TracerWindow::openWithProgress(const QString &path, int source)
{
    const LoadProgress progress(this, path);
    return m_tracer.openNode(path, m_treeRoot, source);
}

void TracerWindow::showNodeInTree(Node *node)
{
    m_treeRoot->setExpanded(true);
    if (node->project() && node->project()->treeItem())
        node->project()->treeItem()->setExpanded(true);
}

void TracerWindow::openAndView(const QString &path, int source)
{
    Node *node = openWithProgress(path, source);
    if (node) {
        addToRecentLists(path);
        showNodeInTree(node);
    }
    viewNode(node, false);
}

void TracerWindow::on_action_OpenNode_triggered()
{
    const QList<QAction *> recent = m_recentNodesMenu->actions();
    openTraceFiles(recent.isEmpty() ? QCoreApplication::applicationDirPath() : recent.first()->text());
}

void TracerWindow::openTraceFiles(const QString &startDirectory)
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Open Tracefiles"), startDirectory,
                                                            QStringLiteral("Tracefiles (*.trace *.trace2)"));
    for (const QString &path : paths)
        openAndView(path, Tracer::FROM_TRACER);
}

void TracerWindow::on_menu_RecentNodes_triggered(QAction *action)
{
    const QString path = action->text();
    Node *node = openWithProgress(path, Tracer::FROM_TRACER);
    if (node) {
        addToRecentLists(path);
        showNodeInTree(node);
    }
    viewNode(node, false);
}

void TracerWindow::on_menu_RecentProjects_triggered(QAction *action)
{
    openTraceFiles(action->text());
}

void TracerWindow::on_addNodeFromReceiver(const QString &traceFilePath)
{
    openAndView(traceFilePath, Tracer::FROM_RECEIVER);
}

// --- Placing and numbering views ---------------------------------------------

void TracerWindow::showViewGroups(bool shown)
{
    m_smartMenu->setGroupEnabled(ViewsGroup, shown);
    m_smartMenu->setGroupEnabled(ViewGroup, shown);
}

// Not apart: the node joins the first view of its project. Apart: a further
// view; the views of one project are unnumbered while there is one and
// numbered 1, 2, 3 ... in creation order when there are several.
void TracerWindow::viewNode(Node *node, bool apart)
{
    if (!node)
        return;
    int counter = 1;
    for (NodeViewWindow *view : nodeViews()) {
        if (!view->project() || view->project()->path() != node->directory())
            continue;
        if (!apart) {
            view->viewNode(node);
            showViewGroups(true);
            m_mdiArea->setActiveSubWindow(view);
            return;
        }
        if (view->viewNumber() == 0) {
            view->setViewNumber(counter++);
            break;
        }
        ++counter;
    }

    NodeViewWindow *view = createNodeView(node->project(), apart && counter > 1 ? counter : 0);
    m_mdiArea->addSubWindow(view);
    view->viewNode(node);
    view->show();
    m_viewListMenu->addAction(view->viewAction());
    showViewGroups(true);
    connect(view, &NodeViewWindow::viewClosing, this, &TracerWindow::on_viewClosing);
    connect(view, &NodeViewWindow::viewedNodesWasRecounted, this, &TracerWindow::on_view_viewedNodesWasRecounted);
    connect(view, &NodeViewWindow::viewStateChanged, this, &TracerWindow::on_viewStateChanged);
    connect(view, &NodeViewWindow::viewMustBeClosed, this, &TracerWindow::on_viewMustBeClosed);
}

// A view that shows the header mode in force and passes its current node
// and selection to the Tracer; the chart follows the settings broadcast.
NodeViewWindow *TracerWindow::createNodeView(Project *project, int viewNumber)
{
    auto *view = new NodeViewWindow(project, viewNumber, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setExternalHeader(m_tracer.externalHeader());
    connect(view, &NodeViewWindow::tracerItemSelected, &m_tracer, &Tracer::setCurrentItem);
    connect(view, &NodeViewWindow::curNode_Changed, &m_tracer, &Tracer::on_curNode_Changed);
    connect(&m_tracer, &Tracer::settingsUpdatingNotify, view->chart(), &EventChart::on_settingsUpdatingNotify);
    return view;
}

// Runs from the view's destructor: the closing view may still be listed.
void TracerWindow::on_viewClosing(NodeViewWindow *view)
{
    if (!view)
        return;
    QList<QMdiSubWindow *> remaining = m_mdiArea->subWindowList();
    remaining.removeAll(view);
    if (remaining.isEmpty()) {
        showViewGroups(false);
        return;
    }
    const int closedNumber = view->viewNumber();
    if (closedNumber == 0)
        return;
    QList<NodeViewWindow *> siblings;
    for (NodeViewWindow *other : nodeViews()) {
        if (other != view && other->project() == view->project())
            siblings.append(other);
    }
    for (NodeViewWindow *sibling : std::as_const(siblings)) {
        if (sibling->viewNumber() > closedNumber)
            sibling->setViewNumber(sibling->viewNumber() - 1);
    }
    if (siblings.size() == 1)
        siblings.first()->setViewNumber(0);
}

void TracerWindow::on_viewMustBeClosed(NodeViewWindow *view)
{
    m_mdiArea->removeSubWindow(view);
    delete view;
}

// --- View commands -----------------------------------------------------------

// The current item is the node itself also when its Tasks or Hubs entry or
// an event range of it is current.
void TracerWindow::on_action_ViewNode_triggered()
{
    viewNode(qobject_cast<Node *>(m_tracer.currentItem()), false);
}

void TracerWindow::on_action_ViewNodeApart_triggered()
{
    viewNode(qobject_cast<Node *>(m_tracer.currentItem()), true);
}

void TracerWindow::on_action_ViewNodes_triggered()
{
    Project *project = currentProject();
    if (!project)
        return;
    const QList<QSharedPointer<Node>> nodes = project->nodes().values();
    for (const QSharedPointer<Node> &node : nodes)
        viewNode(node.data(), false);
}

// --- Closing -----------------------------------------------------------------

void TracerWindow::on_action_CloseNode_triggered()
{
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem()
        || m_tracer.currentCategory() == TracerItem::PROJECT)
        return;
    const int category = m_tracer.currentCategory();
    if (category != TracerItem::NODE && category != TracerItem::TASKS && category != TracerItem::HUBS
        && category != TracerItem::TASK && category != TracerItem::HUB)
        return;
    Node *node = currentNode();
    Project *project = node ? node->project() : nullptr;
    if (!project)
        return;
    if (project->removeNode(node) == 0) {
        m_tracer.removeProject(project);
        if (m_mdiArea->subWindowList().isEmpty())
            showViewGroups(false);
    }
    if (m_itemTree->selectedItems().isEmpty())
        m_tracer.setCurrentItem(nullptr, 0, 0, 0);
}

void TracerWindow::on_action_CloseProject_triggered()
{
    if (m_itemTree->selectedItems().isEmpty() || !m_tracer.currentItem())
        return;
    m_tracer.removeProject(currentProject());
    if (m_mdiArea->subWindowList().isEmpty())
        showViewGroups(false);
    if (m_itemTree->selectedItems().isEmpty())
        m_tracer.setCurrentItem(nullptr, 0, 0, 0);
}

void TracerWindow::on_action_CloseView_triggered()
{
    if (QMdiSubWindow *window = m_mdiArea->activeSubWindow())
        window->close();
    if (!m_mdiArea->activeSubWindow())
        showViewGroups(false);
}

void TracerWindow::on_action_CloseAllViews_triggered()
{
    if (QMessageBox::question(this, QStringLiteral("Tessary"), QStringLiteral("Close all open views?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_mdiArea->closeAllSubWindows();
    showViewGroups(false);
}
