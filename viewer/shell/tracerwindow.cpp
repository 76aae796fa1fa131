#include "tracerwindow.h"

#include "atomicfile.h"
#include "eventlocate.h"
#include "findbar.h"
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
#include "viewnumbering.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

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

// The remote-control command that shows the manual's first page.
const char ManualStartPage[] = "setSource qthelp://org.fennic.tessary/doc/index.html";

}

TracerWindow::TracerWindow(Tracer &tracer, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_tracer(tracer),
      m_mdiArea(new QMdiArea),
      m_recentNodes{RecentList(QStringLiteral("application/recent_nodes"), QStringLiteral("node")),
                    "recent_nodes_max_count", &Tracer::recentNodesMaxCount, icon(QStringLiteral("node_16.png"))},
      m_recentProjects{RecentList(QStringLiteral("application/recent_projects"), QStringLiteral("project")),
                       "recent_projects_max_count", &Tracer::recentProjectsMaxCount,
                       icon(QStringLiteral("node_area_16.png"))}
{
    initShellResources();
    initViewResources();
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

    writeGeometry();
    saveRecent(m_recentNodes);
    saveRecent(m_recentProjects);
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

// One row per action of the window: how it looks and what it runs.
struct TracerWindow::ActionRow
{
    enum Check { NotCheckable, Unchecked, Checked };

    // What an action runs: a slot of the window on triggered(), one on
    // toggled(bool), or a way of arranging the MDI area's views; nothing
    // for the menu modes, whose group is connected as a whole.
    struct Handler
    {
        Handler() = default;
        Handler(void (TracerWindow::*slot)()) : triggered(slot) {}
        Handler(void (TracerWindow::*slot)(bool)) : toggled(slot) {}
        Handler(void (QMdiArea::*slot)()) : arrange(slot) {}

        void (TracerWindow::*triggered)() = nullptr;
        void (TracerWindow::*toggled)(bool) = nullptr;
        void (QMdiArea::*arrange)() = nullptr;
    };

    QAction *TracerWindow::*action;
    const char *objectName;
    const char *text;
    const char *icon;       // in :/interface/resources/; null for none
    const char *toolTip;    // null: the text stands for it
    const char *shortcut;   // QKeySequence text, several separated by "; "; null for none
    Check check;
    Handler handler;
};

void TracerWindow::createActions()
{
    using Row = ActionRow;
    static const ActionRow rows[] = {
        // Ctrl+O, the platform's Open key, as well.
        {&TracerWindow::m_actionOpenNode, "action_OpenNode", "Open Node Tracefile", "folder_24.png",
         "Open Node Tracefile (Ctrl+N)", "Ctrl+N; Ctrl+O", Row::NotCheckable,
         &TracerWindow::on_action_OpenNode_triggered},
        {&TracerWindow::m_actionRecentNodes, "action_RecentNodes", "Recent Node Tracefiles", "node_recent_24.png",
         nullptr, nullptr, Row::NotCheckable, &TracerWindow::on_action_ResentNodes_triggered},
        {&TracerWindow::m_actionRecentProjects, "action_RecentProjects", "Recent Projects", "node_area_recent_24.png",
         nullptr, nullptr, Row::NotCheckable, &TracerWindow::on_action_ResentProjects_triggered},
        {&TracerWindow::m_actionToggleItemTree, "action_ToggleItemTree", "Toggle Node Tree", "items_24.png",
         "Toggle Node Tree (F5)", "F5", Row::Checked, &TracerWindow::on_action_ToggleItemTree_toggled},
        {&TracerWindow::m_actionTogglePropBrowser, "action_TogglePropBrowser", "Toggle Property Browser",
         "prop_browser_24.png", "Toggle Property Browser (F6)", "F6", Row::Checked,
         &TracerWindow::on_action_TogglePropBrowser_toggled},
        {&TracerWindow::m_actionToggleTaskStats, "action_ToggleTaskStats", "Toggle Task Stats", "stats_24.png",
         "Toggle Task Stats (F7)", "F7", Row::Checked, &TracerWindow::on_action_ToggleTaskStats_toggled},
        {&TracerWindow::m_actionSettings, "action_Settings", "Settings...", "settings_24.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_Settings_triggered},
        {&TracerWindow::m_actionMenuMode, "action_MenuMode", "Menu Mode", "menu_modes.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_MenuMode_Select_triggered},
        {&TracerWindow::m_actionModeTabs, "action_ModeTabs", "Tabs", nullptr, nullptr, nullptr, Row::Unchecked, {}},
        {&TracerWindow::m_actionModeToolbars, "action_ModeToolbars", "Toolbars", nullptr, nullptr, nullptr,
         Row::Unchecked, {}},
        {&TracerWindow::m_actionModeMenus, "action_ModeMenus", "Menus", nullptr, nullptr, nullptr, Row::Unchecked, {}},
        {&TracerWindow::m_actionModeMenusToolbars, "action_ModeMenusToolbars", "Menus + Toolbars", nullptr, nullptr,
         nullptr, Row::Unchecked, {}},
        {&TracerWindow::m_actionViewList, "action_ViewList", "View List", "views_24.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_ViewList_triggered},
        {&TracerWindow::m_actionTileViews, "action_TileViews", "Tile Views", "views_tiled_24.png", nullptr, nullptr,
         Row::NotCheckable, &QMdiArea::tileSubWindows},
        {&TracerWindow::m_actionTileViewsVertically, "action_TileViewsVertically", "Tile Views Vertically",
         "views_tiled_vertically_24.png", nullptr, nullptr, Row::NotCheckable,
         &TracerWindow::on_action_TileViewsVertically},
        {&TracerWindow::m_actionCascadeViews, "action_CascadeViews", "Cascade Views", "views_cascaded_24.png", nullptr,
         nullptr, Row::NotCheckable, &QMdiArea::cascadeSubWindows},
        {&TracerWindow::m_actionFitViews, "action_FitViews", "Fit Views", "view_unwrap_24.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_UnwrapViews_triggered},
        {&TracerWindow::m_actionCloseView, "action_CloseView", "Close Active View", "view_close_24.png", nullptr,
         nullptr, Row::NotCheckable, &TracerWindow::on_action_CloseView_triggered},
        {&TracerWindow::m_actionCloseAllViews, "action_CloseAllViews", "Close All Views", "views_close_24.png", nullptr,
         nullptr, Row::NotCheckable, &TracerWindow::on_action_CloseAllViews_triggered},
        {&TracerWindow::m_actionCloseProject, "action_CloseProject", "Close Project", "node_area_close_24.png",
         "Close Project (Shift+F4)", "Shift+F4", Row::NotCheckable, &TracerWindow::on_action_CloseProject_triggered},
        {&TracerWindow::m_actionViewNodes, "action_ViewNodes", "View All Project Nodes (Enter)", "nodes_view_24.png",
         nullptr, nullptr, Row::NotCheckable, &TracerWindow::on_action_ViewNodes_triggered},
        {&TracerWindow::m_actionCloseNode, "action_CloseNode", "Close Node", "node_close_24.png",
         "Close Node (Ctrl+F4)", "Ctrl+F4", Row::NotCheckable, &TracerWindow::on_action_CloseNode_triggered},
        // Enter and Ctrl+Enter act through the item tree's key handling.
        {&TracerWindow::m_actionViewNode, "action_ViewNode", "View Node", "node_view_24.png", "View Node (Enter)",
         nullptr, Row::NotCheckable, &TracerWindow::on_action_ViewNode_triggered},
        {&TracerWindow::m_actionViewNodeApart, "action_ViewNodeApart", "View Node Apart", "node_view_apart_24.png",
         "View Node Apart (Ctrl+Enter)", nullptr, Row::NotCheckable, &TracerWindow::on_action_ViewNodeApart_triggered},
        {&TracerWindow::m_actionScrollSync, "action_ScrollSync", "Scroll Synchronization", "synchro_24.png",
         "Scroll Synchronization (F8)", "F8", Row::Checked, &TracerWindow::on_action_EventChart_Synchro_toggled},
        {&TracerWindow::m_actionAxisMode, "action_AxisMode", "Linear Mode", "mode_lin.png", "Linear Mode (F9)", "F9",
         Row::NotCheckable, &TracerWindow::on_action_EventChart_ToggleMode},
        {&TracerWindow::m_actionLinearMode, "action_LinearMode", "Linear Mode", "mode_lin.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_EventChart_LinMode},
        {&TracerWindow::m_actionLogMode, "action_LogMode", "Logarithmic Mode", "mode_log.png", nullptr, nullptr,
         Row::NotCheckable, &TracerWindow::on_action_EventChart_LogMode},
        {&TracerWindow::m_actionHeader, "action_Header", "External Header", "external_header.png",
         "External Header (F10)", "F10", Row::NotCheckable, &TracerWindow::on_action_EventChart_ToggleHeader},
        {&TracerWindow::m_actionInternalHeader, "action_InternalHeader", "Internal Header", "internal_header.png",
         nullptr, nullptr, Row::NotCheckable, &TracerWindow::on_action_EventChart_InternalHeader},
        {&TracerWindow::m_actionExternalHeader, "action_ExternalHeader", "External Header", "external_header.png",
         nullptr, nullptr, Row::NotCheckable, &TracerWindow::on_action_EventChart_ExternalHeader},
        // The zoom keys repeat while held, as every action's shortcut does.
        {&TracerWindow::m_actionZoomIn, "action_ZoomIn", "Zoom In", "zoom_in_24.png", "Zoom In (+)", "+",
         Row::NotCheckable, &TracerWindow::on_action_EventChart_ZoomIn},
        {&TracerWindow::m_actionZoomOut, "action_ZoomOut", "Zoom Out", "zoom_out_24.png", "Zoom Out (-)", "-",
         Row::NotCheckable, &TracerWindow::on_action_EventChart_ZoomOut},
        {&TracerWindow::m_actionZoomToFit, "action_ZoomToFit", "Zoom to Fit", "zoom_fit_24.png", "Zoom to Fit (F)", "F",
         Row::NotCheckable, &TracerWindow::on_action_EventChart_ZoomToFit},
        {&TracerWindow::m_actionZoomToSelection, "action_ZoomToSelection", "Zoom to Selection", "zoom_selection_24.png",
         "Zoom to Selection (Z)", "Z", Row::NotCheckable, &TracerWindow::on_action_EventChart_ZoomToSelection},
        {&TracerWindow::m_actionSetCursorA, "action_SetCursorA", "Set Cursor A", "cursor_a_24.png", "Set Cursor A ([)",
         "[", Row::NotCheckable, &TracerWindow::on_action_EventChart_SetCursorA},
        {&TracerWindow::m_actionSetCursorB, "action_SetCursorB", "Set Cursor B", "cursor_b_24.png", "Set Cursor B (])",
         "]", Row::NotCheckable, &TracerWindow::on_action_EventChart_SetCursorB},
        {&TracerWindow::m_actionClearCursors, "action_ClearCursors", "Clear Cursors", "cursors_clear_24.png",
         "Clear Cursors (Del)", "Del", Row::NotCheckable, &TracerWindow::on_action_EventChart_ClearCursors},
        {&TracerWindow::m_actionHelp, "action_Manual", "Help Contents", "manual_24.png", "Help Contents (F1)", "F1",
         Row::NotCheckable, &TracerWindow::on_action_Manual_triggered},
        {&TracerWindow::m_actionExport, "action_Export", "Export", "export_24.png",
         "Export the active view: Trace Event JSON, event list CSV or image", nullptr, Row::NotCheckable,
         &TracerWindow::on_action_Export_triggered},
        {&TracerWindow::m_actionExportTraceEvent, "action_ExportTraceEvent", "Trace Event JSON...",
         "export_trace_events_24.png", "Export the active view's nodes in the Trace Event format (Ctrl+E)", "Ctrl+E",
         Row::NotCheckable, &TracerWindow::on_action_ExportTraceEvent_triggered},
        {&TracerWindow::m_actionExportCsv, "action_ExportCsv", "Event List CSV...", "export_csv_24.png",
         "Export the event list of the active view's node as CSV (Ctrl+Shift+C)", "Ctrl+Shift+C", Row::NotCheckable,
         &TracerWindow::on_action_ExportCsv_triggered},
        {&TracerWindow::m_actionExportImage, "action_ExportImage", "Export Image...", "export_image_24.png",
         "Export the active view as a PNG or SVG image (Ctrl+Shift+I)", "Ctrl+Shift+I", Row::NotCheckable,
         &TracerWindow::on_action_ExportImage_triggered},
        {&TracerWindow::m_actionTimingStats, "action_TimingStats", "Timing Statistics", "timing_stats_24.png",
         "Timing Statistics of the current node (Ctrl+T)", "Ctrl+T", Row::NotCheckable,
         &TracerWindow::on_action_TimingStats_triggered},
        {&TracerWindow::m_actionFind, "action_Find", "Find...", "find_24.png", "Find (Ctrl+F)", "Ctrl+F",
         Row::NotCheckable, &TracerWindow::on_action_Find_triggered},
        {&TracerWindow::m_actionFindNext, "action_FindNext", "Find Next", "find_next_24.png", "Find Next (F3)", "F3",
         Row::NotCheckable, &TracerWindow::on_action_FindNext_triggered},
        {&TracerWindow::m_actionFindPrevious, "action_FindPrevious", "Find Previous", "find_previous_24.png",
         "Find Previous (Shift+F3)", "Shift+F3", Row::NotCheckable, &TracerWindow::on_action_FindPrevious_triggered},
        {&TracerWindow::m_actionGoToTime, "action_GoToTime", "Go to Time...", "goto_time_24.png",
         "Go to Time (Ctrl+Shift+G)", "Ctrl+Shift+G", Row::NotCheckable, &TracerWindow::on_action_GoToTime_triggered},
        {&TracerWindow::m_actionGoToEvent, "action_GoToEvent", "Go to Event...", "goto_event_24.png",
         "Go to Event (Ctrl+G)", "Ctrl+G", Row::NotCheckable, &TracerWindow::on_action_GoToEvent_triggered},
        {&TracerWindow::m_actionLegend, "action_Legend", "Legend", "legend_24.png", "Legend (Ctrl+L)", "Ctrl+L",
         Row::NotCheckable, &TracerWindow::on_action_Legend_triggered},
    };
    for (const ActionRow &row : rows)
        this->*row.action = makeAction(row);

    m_recentNodes.menu = new QMenu(this);
    m_actionRecentNodes->setMenu(m_recentNodes.menu);
    connect(m_recentNodes.menu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentNodes_triggered);
    m_recentProjects.menu = new QMenu(this);
    m_actionRecentProjects->setMenu(m_recentProjects.menu);
    connect(m_recentProjects.menu, &QMenu::triggered, this, &TracerWindow::on_menu_RecentProjects_triggered);
    loadRecent(m_recentNodes);
    loadRecent(m_recentProjects);

    m_menuModeMenu = new QMenu(this);
    m_menuModesGroup = new QActionGroup(this);
    m_menuModesGroup->setExclusive(true);
    const QList<QAction *> modeActions = {m_actionModeTabs, m_actionModeToolbars, m_actionModeMenus,
                                          m_actionModeMenusToolbars};
    for (QAction *modeAction : modeActions) {
        m_menuModeMenu->addAction(modeAction);
        m_menuModesGroup->addAction(modeAction);
    }
    if (m_smartMenu->mode() >= 0 && m_smartMenu->mode() < modeActions.size())
        modeActions.at(m_smartMenu->mode())->setChecked(true);
    m_actionMenuMode->setMenu(m_menuModeMenu);
    connect(m_menuModesGroup, &QActionGroup::triggered, this, &TracerWindow::on_action_MenuModesGroup_Select_triggered);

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
    m_exportMenu = new QMenu(this);
    m_exportMenu->addAction(m_actionExportTraceEvent);
    m_exportMenu->addAction(m_actionExportCsv);
    m_exportMenu->addAction(m_actionExportImage);
    m_actionExport->setMenu(m_exportMenu);
}

QAction *TracerWindow::makeAction(const ActionRow &row)
{
    auto *action = new QAction(QString::fromLatin1(row.text), this);
    action->setObjectName(QLatin1String(row.objectName));
    if (row.icon)
        action->setIcon(icon(QLatin1String(row.icon)));
    if (row.toolTip)
        action->setToolTip(QString::fromLatin1(row.toolTip));
    if (row.shortcut)
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.shortcut)));
    if (row.check != ActionRow::NotCheckable) {
        action->setCheckable(true);
        action->setChecked(row.check == ActionRow::Checked);
    }

    const ActionRow::Handler &handler = row.handler;
    if (handler.toggled)
        connect(action, &QAction::toggled, this, handler.toggled);
    else if (handler.triggered)
        connect(action, &QAction::triggered, this, handler.triggered);
    else if (handler.arrange)
        connect(action, &QAction::triggered, m_mdiArea, handler.arrange);
    return action;
}

void TracerWindow::createGroups()
{
    m_smartMenu->addGroup(FileGroup, icon(QStringLiteral("node_16.png")), QStringLiteral("File"));
    m_smartMenu->addGroupAction(FileGroup, m_actionOpenNode);
    m_smartMenu->addGroupSeparator(FileGroup);
    m_smartMenu->addGroupAction(FileGroup, m_actionRecentNodes);
    m_smartMenu->addGroupAction(FileGroup, m_actionRecentProjects);
    m_smartMenu->addGroupSeparator(FileGroup);
    m_smartMenu->addGroupAction(FileGroup, m_actionExport);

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
    m_smartMenu->addGroupAction(NodeGroup, m_actionTimingStats);
    m_smartMenu->addGroupSeparator(NodeGroup);
    m_smartMenu->addGroupAction(NodeGroup, m_actionCloseNode);

    m_smartMenu->addGroup(ViewGroup, icon(QStringLiteral("view_16.png")), QStringLiteral("View"));
    m_smartMenu->addGroupAction(ViewGroup, m_actionScrollSync);
    m_smartMenu->addGroupAction(ViewGroup, m_actionAxisMode);
    m_smartMenu->addGroupAction(ViewGroup, m_actionHeader);
    m_smartMenu->addGroupSeparator(ViewGroup);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomIn);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomOut);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomToFit);
    m_smartMenu->addGroupAction(ViewGroup, m_actionZoomToSelection);
    m_smartMenu->addGroupSeparator(ViewGroup);
    m_smartMenu->addGroupAction(ViewGroup, m_actionSetCursorA);
    m_smartMenu->addGroupAction(ViewGroup, m_actionSetCursorB);
    m_smartMenu->addGroupAction(ViewGroup, m_actionClearCursors);
    m_smartMenu->addGroupSeparator(ViewGroup);
    m_smartMenu->addGroupAction(ViewGroup, m_actionFind);
    m_smartMenu->addGroupAction(ViewGroup, m_actionFindNext);
    m_smartMenu->addGroupAction(ViewGroup, m_actionFindPrevious);
    m_smartMenu->addGroupAction(ViewGroup, m_actionGoToTime);
    m_smartMenu->addGroupAction(ViewGroup, m_actionGoToEvent);
    m_smartMenu->addGroupSeparator(ViewGroup);
    m_smartMenu->addGroupAction(ViewGroup, m_actionLegend);

    m_smartMenu->addGroup(HelpGroup, icon(QStringLiteral("manual_24.png")), QStringLiteral("Help"));
    m_smartMenu->addGroupAction(HelpGroup, m_actionHelp);

    for (int group : {ViewsGroup, ProjectGroup, NodeGroup, ViewGroup})
        m_smartMenu->setGroupEnabled(group, false);
    showViewGroups(false);
    // Timing Statistics acts on the active view's node too, whether or not
    // the Node group is shown: its key belongs to the window.
    addAction(m_actionTimingStats);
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
    m_nodeMenu->addAction(m_actionTimingStats);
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
    m_treeMirror = new ItemTreeMirror(m_treeRoot, m_itemTree);
    connect(&m_tracer, &Tracer::nodeAdded, m_treeMirror, &ItemTreeMirror::addNode);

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
    m_smartMenu->installEventFilter(this);
    limitMenuWidth();
}

void TracerWindow::limitMenuWidth()
{
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const int frame = frameGeometry().width() - geometry().width();
    const int room = screen()->availableGeometry().width() - frame - margins.left() - margins.right();
    m_smartMenu->setMinimumWidth(std::clamp(m_smartMenu->minimumSizeHint().width(), 0, std::max(0, room)));
}

bool TracerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_smartMenu && event->type() == QEvent::LayoutRequest)
        limitMenuWidth();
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
    showProperties(m_propertyTable, *tracerItem, category, data1, data2);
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
    popupActionMenu(m_actionRecentNodes, FileGroup, m_recentNodes.menu);
}

void TracerWindow::on_action_ResentProjects_triggered()
{
    popupActionMenu(m_actionRecentProjects, FileGroup, m_recentProjects.menu);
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
    setAxisMode(true);
}

void TracerWindow::on_action_EventChart_LogMode()
{
    setAxisMode(false);
}

// The active view's axis; the axis-mode action shows it.
void TracerWindow::setAxisMode(bool linear)
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    view->setLinearMode(linear);
    m_actionAxisMode->setIcon(icon(linear ? QStringLiteral("mode_lin.png") : QStringLiteral("mode_log.png")));
    m_actionAxisMode->setText(linear ? QStringLiteral("Linear Mode (F9)") : QStringLiteral("Logarythmic Mode (F9)"));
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
    zoom(true);
}

void TracerWindow::on_action_EventChart_ZoomOut()
{
    zoom(false);
}

// A zoom that finds nothing to do disables its action; one that succeeds
// makes the other direction possible again.
void TracerWindow::zoom(bool in)
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    QAction *done = in ? m_actionZoomIn : m_actionZoomOut;
    QAction *other = in ? m_actionZoomOut : m_actionZoomIn;
    if (!(in ? view->zoomIn() : view->zoomOut()))
        done->setEnabled(false);
    else if (!other->isEnabled())
        other->setEnabled(true);
}

// Fit, zoom to selection and the cursors act on the active view's chart;
// the cursors where the mouse is over it, else in the middle of the view.
void TracerWindow::on_action_EventChart_ZoomToFit()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->zoomToFit();
}

void TracerWindow::on_action_EventChart_ZoomToSelection()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->zoomToSelection();
}

void TracerWindow::on_action_EventChart_SetCursorA()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->placeTimeCursor(TimeCursor::A);
}

void TracerWindow::on_action_EventChart_SetCursorB()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->placeTimeCursor(TimeCursor::B);
}

void TracerWindow::on_action_EventChart_ClearCursors()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->clearTimeCursors();
}

// A new layout or scale may bring the whole axis into view or take it out.
void TracerWindow::on_viewStateChanged(NodeViewWindow::ViewStateItem state)
{
    if (state == NodeViewWindow::MODE_CHANGED)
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
    setHeaderMode(false);
}

void TracerWindow::on_action_EventChart_ExternalHeader()
{
    setHeaderMode(true);
}

// The header action shows the mode in force.
void TracerWindow::setHeaderMode(bool external)
{
    m_tracer.setExternalHeader(external);
    for (NodeViewWindow *view : nodeViews())
        view->setExternalHeader(external);
    const QString name = external ? QStringLiteral("External Header") : QStringLiteral("Internal Header");
    m_actionHeader->setIcon(icon(external ? QStringLiteral("external_header.png")
                                          : QStringLiteral("internal_header.png")));
    m_actionHeader->setText(name);
    m_actionHeader->setToolTip(name + QStringLiteral(" (F10)"));
}

// --- Recent lists ------------------------------------------------------------

// The limit is the Tracer's at the moment of loading or adding.
void TracerWindow::loadRecent(RecentMenu &recent)
{
    QSettings settings;
    recent.list.setLimit((m_tracer.*recent.limit)());
    recent.list.load(settings);
    showRecent(recent);
}

void TracerWindow::saveRecent(const RecentMenu &recent) const
{
    QSettings settings;
    recent.list.save(settings);
}

void TracerWindow::addRecent(RecentMenu &recent, const QString &entry)
{
    recent.list.setLimit((m_tracer.*recent.limit)());
    recent.list.add(entry);
    showRecent(recent);
}

// One menu entry per path, most recent first. The entries belong to the
// window and are renamed in place, so that an entry being chosen lives on.
void TracerWindow::showRecent(RecentMenu &recent)
{
    QList<QAction *> entries = recent.menu->actions();
    while (entries.size() > recent.list.entries().size())
        delete entries.takeLast();
    for (qsizetype i = 0; i < recent.list.entries().size(); ++i) {
        if (i == entries.size()) {
            entries.append(new QAction(recent.icon, QString(), this));
            recent.menu->addAction(entries.last());
        }
        entries.at(i)->setText(recent.list.entries().at(i));
    }
}

void TracerWindow::addToRecentLists(const QString &path)
{
    addRecent(m_recentNodes, path);
    addRecent(m_recentProjects, QFileInfo(path).absolutePath());
}

// A changed limit cuts its list at once; the store keeps what was listed
// until the window writes the lists again.
void TracerWindow::on_settingsUpdatingNotify(const QString &key)
{
    for (RecentMenu *recent : {&m_recentNodes, &m_recentProjects}) {
        if (key == QLatin1String(recent->limitId)) {
            saveRecent(*recent);
            loadRecent(*recent);
        }
    }
}

// --- Opening files -----------------------------------------------------------

Node *TracerWindow::openWithProgress(const QString &path, int source)
{
    const LoadProgress progress(this, path);
    return m_tracer.openNode(path, source);
}

void TracerWindow::showNodeInTree(Node *node)
{
    m_treeRoot->setExpanded(true);
    if (QTreeWidgetItem *projectItem = m_treeMirror->projectItem(node->project()))
        projectItem->setExpanded(true);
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
    const QStringList &recent = m_recentNodes.list.entries();
    openTraceFiles(recent.isEmpty() ? QCoreApplication::applicationDirPath() : recent.first());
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
    openAndView(action->text(), Tracer::FROM_TRACER);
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
    // The exports write the active view.
    m_actionExport->setEnabled(shown);
    for (QAction *action : m_exportMenu->actions())
        action->setEnabled(shown);
}

// Not apart: the node joins the first view of its project. Apart: a further
// view, numbered as ViewNumbering says.
void TracerWindow::viewNode(Node *node, bool apart)
{
    if (!node)
        return;
    const QList<NodeViewWindow *> views = projectViews(node->project());
    if (!apart && !views.isEmpty()) {
        views.first()->viewNode(node);
        showViewGroups(true);
        m_mdiArea->setActiveSubWindow(views.first());
        return;
    }
    ViewNumbering numbering(viewNumbers(views));
    const int number = apart ? numbering.openApart() : 0;
    setViewNumbers(views, numbering.numbers());

    NodeViewWindow *view = createNodeView(node->project(), number);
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

// The node views of a project, in creation order.
QList<NodeViewWindow *> TracerWindow::projectViews(const Project *project) const
{
    QList<NodeViewWindow *> views = nodeViews();
    views.removeIf([project](const NodeViewWindow *view) { return view->project() != project; });
    return views;
}

QList<int> TracerWindow::viewNumbers(const QList<NodeViewWindow *> &views)
{
    QList<int> numbers;
    for (const NodeViewWindow *view : views)
        numbers.append(view->viewNumber());
    return numbers;
}

void TracerWindow::setViewNumbers(const QList<NodeViewWindow *> &views, const QList<int> &numbers)
{
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (views.at(i)->viewNumber() != numbers.at(i))
            views.at(i)->setViewNumber(numbers.at(i));
    }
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
    QList<NodeViewWindow *> siblings = projectViews(view->project());
    siblings.removeAll(view);
    ViewNumbering numbering(viewNumbers(siblings));
    numbering.close(view->viewNumber());
    setViewNumbers(siblings, numbering.numbers());
}

// Taking a maximized view out of the area leaves the view that takes its
// place in its normal state, a small window over the empty tab: the next
// view is brought forward maximized, as closing a tab would leave it.
void TracerWindow::on_viewMustBeClosed(NodeViewWindow *view)
{
    const bool wasMaximized = view->isMaximized();
    m_mdiArea->removeSubWindow(view);
    delete view;
    const QList<QMdiSubWindow *> remaining = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!wasMaximized || remaining.isEmpty())
        return;
    QMdiSubWindow *next = m_mdiArea->activeSubWindow() ? m_mdiArea->activeSubWindow() : remaining.last();
    m_mdiArea->setActiveSubWindow(next);
    next->showMaximized();
}

// --- View commands -----------------------------------------------------------

// The node the tree shows for the current item: the node itself, its Tasks
// or Hubs entry, an event or event range of it, or one of its tasks or hubs.
void TracerWindow::on_action_ViewNode_triggered()
{
    viewNode(currentNode(), false);
}

void TracerWindow::on_action_ViewNodeApart_triggered()
{
    viewNode(currentNode(), true);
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

// --- Exports and timing statistics -------------------------------------------

void TracerWindow::on_action_Export_triggered()
{
    popupActionMenu(m_actionExport, FileGroup, m_exportMenu);
}

QString TracerWindow::askExportPath(const QString &title, const QString &fileName, const QString &filters)
{
    const NodeViewWindow *view = currentNodeView();
    const QString folder = view ? view->project()->path() : QDir::homePath();
    return QFileDialog::getSaveFileName(this, title, QDir(folder).filePath(fileName), filters);
}

void TracerWindow::reportExport(bool written, const QString &path)
{
    if (!written)
        QMessageBox::warning(this, QStringLiteral("Tessary"), QStringLiteral("Can't write '%1'.").arg(path));
}

namespace {

// Writes the file whole or not at all: an export that fails half-way
// leaves what was there before.
bool writeWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = AtomicFile::write(path, write).written;
    QApplication::restoreOverrideCursor();
    return written;
}

}

bool TracerWindow::exportTraceEvents(const QString &path)
{
    const NodeViewWindow *view = currentNodeView();
    return view && writeWhole(path, [view](QIODevice &out) { return ViewExport::writeTraceEvents(*view, out); });
}

bool TracerWindow::exportEventList(const QString &path)
{
    const NodeViewWindow *view = currentNodeView();
    return view && writeWhole(path, [view](QIODevice &out) { return ViewExport::writeEventList(*view, out); });
}

// The view's content without the frame of its sub-window.
bool TracerWindow::exportImage(const QString &path)
{
    NodeViewWindow *view = currentNodeView();
    return view && view->widget() && ViewExport::writeImage(*view->widget(), path);
}

void TracerWindow::on_action_ExportTraceEvent_triggered()
{
    const QString path = askExportPath(QStringLiteral("Export Trace Event JSON"), QStringLiteral("trace_events.json"),
                                       QStringLiteral("Trace Event JSON (*.json)"));
    if (!path.isEmpty())
        reportExport(exportTraceEvents(path), path);
}

void TracerWindow::on_action_ExportCsv_triggered()
{
    const NodeViewWindow *view = currentNodeView();
    const Node *node = view ? view->currentNode() : nullptr;
    if (!node)
        return;
    const QString path = askExportPath(QStringLiteral("Export Event List CSV"),
                                       QFileInfo(node->fileName()).completeBaseName() + QStringLiteral(".csv"),
                                       QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty())
        reportExport(exportEventList(path), path);
}

void TracerWindow::on_action_ExportImage_triggered()
{
    const QString path = askExportPath(QStringLiteral("Export Image"), QStringLiteral("view.png"),
                                       QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
    if (!path.isEmpty())
        reportExport(exportImage(path), path);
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
    for (TimingStatsWindow *window : findChildren<TimingStatsWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window->node() == node) {
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
    }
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
    const QList<NodeViewWindow *> views = projectViews(node->project());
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
    NodeViewWindow *view = currentNodeView();
    if (!view || !view->currentNode())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Go to Time"),
        QStringLiteral("Time since the first event of %1 (ns, us, ms or s; us without a unit):")
            .arg(view->currentNode()->title()),
        QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    QString error;
    const std::optional<qint64> time = parseTraceTime(text, &error);
    if (!time) {
        QMessageBox::warning(this, QStringLiteral("Tessary"), error);
        return;
    }
    view->goToTime(*time);
}

void TracerWindow::on_action_GoToEvent_triggered()
{
    NodeViewWindow *view = currentNodeView();
    if (!view || !view->currentNode() || view->currentNode()->events().empty())
        return;
    const int count = int(view->currentNode()->events().size());
    bool ok = false;
    const int number = QInputDialog::getInt(this, QStringLiteral("Go to Event"),
                                            QStringLiteral("Event number (#, 1 to %1):").arg(count), 1, 1, count, 1,
                                            &ok);
    if (ok)
        view->goToEvent(number - 1);
}

void TracerWindow::on_action_Legend_triggered()
{
    if (!m_legendWindow) {
        m_legendWindow = new LegendWindow(this);
        connect(&m_tracer, &Tracer::settingsUpdatingNotify, m_legendWindow, &LegendWindow::refresh);
    }
    m_legendWindow->show();
    m_legendWindow->raise();
    m_legendWindow->activateWindow();
}
