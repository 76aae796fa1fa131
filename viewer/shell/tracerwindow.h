#pragma once

#include "nodeviewwindow.h"
#include "recentlist.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class GrowthThrottle;
class ItemTree;
class ItemTreeMirror;
class LegendWindow;
class Node;
class QAction;
class QActionGroup;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMouseEvent;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QToolBar;
class QTreeWidgetItem;
class SettingsWindow;
class SmartMenu;
class TaskStatChart;
class TimingStatsWindow;
class Tracer;
class TracerItem;
class TraceFollower;
class ViewManager;

// The viewer's one top-level window: every command as an action laid out by
// the SmartMenu, the item tree, property browser and task statistics on the
// left, and the node views as tabs of an MDI area on the right. The window
// wires these together; what the commands do lives with what they act on
// (ViewManager, RecentMenu, ExportDialogs, GoToDialogs). Its definition is
// spread by concern: tracerwindow.cpp (construction, item tree, files),
// tracerwindowactions.cpp (the action table), tracerwindowchart.cpp (chart
// commands) and tracerwindowviews.cpp (placing and closing views).
class TracerWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Group { FileGroup = 0, TracerGroup = 1, ViewsGroup = 2, ProjectGroup = 3, NodeGroup = 4, ViewGroup = 5, HelpGroup = 6 };

    static constexpr const char *Version = "3.5.3.2";

    explicit TracerWindow(Tracer &tracer, QWidget *parent = nullptr);
    ~TracerWindow() override;

    void openAndView(const QString &path, int source);
    // Opens a trace its node is still recording, views it and follows what
    // is appended; the status line tells how far the reading is behind.
    void followAndView(const QString &path, int source);
    // The status line's text about the followed files; empty when none is.
    QString followStatus() const;
    void viewNode(Node *node, bool apart);
    // Asks for trace files in the file dialog, starting at start (a file
    // there is preselected), and opens and views them.
    void openTraceFiles(const QString &start);

    ItemTree *itemTree() const { return m_itemTree; }
    QTreeWidgetItem *treeRoot() const { return m_treeRoot; }
    ItemTreeMirror *treeMirror() const { return m_treeMirror; }
    QTableWidget *propertyTable() const { return m_propertyTable; }
    TaskStatChart *taskStatChart() const { return m_taskStatChart; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    SmartMenu *smartMenu() const { return m_smartMenu; }
    QMenu *recentNodesMenu() const { return m_recentNodes.menu(); }
    QMenu *recentProjectsMenu() const { return m_recentProjects.menu(); }
    QMenu *viewListMenu() const { return menu(MenuId::ViewList); }
    QMenu *projectMenu() const { return m_projectMenu; }
    QMenu *nodeMenu() const { return m_nodeMenu; }
    SettingsWindow *settingsWindow() const { return m_settingsWindow; }
    LegendWindow *legendWindow() const { return m_legendWindow; }
    QList<NodeViewWindow *> nodeViews() const;
    QMenu *exportMenu() const { return menu(MenuId::Export); }

    // File > Export without the file dialog: the active node view to path.
    // Each returns whether the file was written; a failed write leaves the
    // file as it was.
    bool exportTraceEvents(const QString &path);
    bool exportEventList(const QString &path);
    bool exportImage(const QString &path);
    // The node's Timing Statistics window, made or raised.
    TimingStatsWindow *showTimingStats(Node *node);
    // Shows the node in its project's view with events first to last
    // selected in list and chart, the list scrolled to them.
    void showEvents(Node *node, int first, int last);

signals:
    void curNode_Changed(Node *node, NodeViewWindow *view);

public slots:
    void on_action_Settings_triggered();
    void on_action_OpenNode_triggered();
    void on_action_Follow_triggered();
    void on_action_ToggleItemTree_toggled(bool checked);
    void on_action_TogglePropBrowser_toggled(bool checked);
    void on_action_ToggleTaskStats_toggled(bool checked);
    void on_action_MenuMode_Select_triggered();
    void on_action_CloseNode_triggered();
    void on_action_ResentNodes_triggered();
    void on_action_ResentProjects_triggered();
    void on_action_CloseProject_triggered();
    void on_action_ViewNode_triggered();
    void on_action_ViewNodeApart_triggered();
    void on_action_ViewNodes_triggered();
    void on_action_ViewList_triggered();
    void on_action_TileViewsVertically();
    void on_action_UnwrapViews_triggered();
    void on_action_CloseView_triggered();
    void on_action_CloseAllViews_triggered();
    void on_action_EventChart_Synchro_toggled(bool checked);
    void on_action_EventChart_ToggleMode();
    void on_action_EventChart_LinMode();
    void on_action_EventChart_LogMode();
    void on_action_EventChart_ToggleHeader();
    void on_action_EventChart_InternalHeader();
    void on_action_EventChart_ExternalHeader();
    void on_action_EventChart_ZoomIn();
    void on_action_EventChart_ZoomOut();
    void on_action_EventChart_ZoomToFit();
    void on_action_EventChart_ZoomToSelection();
    void on_action_EventChart_SetCursorA();
    void on_action_EventChart_SetCursorB();
    void on_action_EventChart_ClearCursors();
    void on_action_Manual_triggered();
    void on_settingsUpdatingNotify(const QString &key);
    void on_action_MenuModesGroup_Select_triggered(QAction *action);
    void on_menu_RecentNodes_triggered(QAction *action);
    void on_menu_RecentProjects_triggered(QAction *action);
    void on_itemTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2);
    void on_addNodeFromReceiver(const QString &traceFilePath);
    void on_viewMustBeClosed(NodeViewWindow *view);
    void on_viewClosing(NodeViewWindow *view);
    void on_view_viewedNodesWasRecounted(NodeViewWindow *view);
    void on_subWindowActivated(QMdiSubWindow *window);
    void on_itemTree_contextMenu(QContextMenuEvent *event);
    void on_itemTree_doubleClicked(QMouseEvent *event);
    void on_itemTree_keyPressed(QKeyEvent *event);
    void on_viewStateChanged(NodeViewWindow::ViewStateItem state);
    void on_action_Export_triggered();
    void on_action_ExportTraceEvent_triggered();
    void on_action_ExportCsv_triggered();
    void on_action_ExportImage_triggered();
    void on_action_TimingStats_triggered();
    void on_action_Find_triggered();
    void on_action_FindNext_triggered();
    void on_action_FindPrevious_triggered();
    void on_action_GoToTime_triggered();
    void on_action_GoToEvent_triggered();
    void on_action_Legend_triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's actions, in the order of the action table; each is
    // described by one row (see ActionRow).
    enum class ActionId {
        OpenNode, RecentNodes, RecentProjects, ToggleItemTree, TogglePropBrowser, ToggleTaskStats, Settings,
        MenuMode, ModeTabs, ModeToolbars, ModeMenus, ModeMenusToolbars, ViewList, TileViews, TileViewsVertically,
        CascadeViews, FitViews, CloseView, CloseAllViews, CloseProject, ViewNodes, CloseNode, ViewNode, ViewNodeApart,
        ScrollSync, AxisMode, LinearMode, LogMode, Header, InternalHeader, ExternalHeader, ZoomIn, ZoomOut,
        ZoomToFit, ZoomToSelection, SetCursorA, SetCursorB, ClearCursors, Help,
        // Beyond the original table: exports, timing statistics, find, go to
        // and the legend (zoom to fit or selection and the cursors above).
        Export, ExportTraceEvent, ExportCsv, ExportImage, TimingStats, Find, FindNext, FindPrevious, GoToTime,
        GoToEvent, Legend, Follow,
        Count
    };
    // The submenus that actions carry.
    enum class MenuId { None, RecentNodes, RecentProjects, MenuModes, ViewList, AxisMode, Header, Export, Count };
    struct ActionRow;
    struct GroupRow;
    static const ActionRow ActionRows[];
    static const GroupRow GroupRows[];

    QAction *action(ActionId id) const { return m_actions[size_t(id)]; }
    QMenu *menu(MenuId id) const { return m_menus[size_t(id)]; }
    static const ActionRow &actionRow(ActionId id);

    void createActions();
    QAction *makeAction(const ActionRow &row);
    void createGroups();
    void createContextMenus();
    // The group's actions, with its separators, into menu.
    void listGroup(int group, QMenu *menu) const;
    void createCentralWidget();
    void createConnections();
    // The group strip asks for the width of all its shown tabs; the window
    // grows for it only as far as the screen has room.
    void limitMenuWidth();

    void addToRecentLists(const QString &path);
    // The file dialog for trace files: one or several, starting at start.
    // Empty when the user cancels.
    QStringList askForTraceFiles(const QString &title, const QString &start, bool several);
    // Where that dialog starts: the latest trace file opened or, inFolder,
    // its folder; the program's folder before any.
    QString recentTraceStart(bool inFolder) const;
    // Shows the followers' state in the status line.
    void updateFollowStatus();
    // The item tree and, when the node's list is shown, the property table
    // catch up with a followed node that grew.
    void showGrowth(Node *node);
    void followStopped(TraceFollower *follower, const QString &message);
    Node *openWithProgress(const QString &path, int source);
    void showNodeInTree(Node *node);
    // Lists a new view and connects it to the window's slots.
    void wireView(NodeViewWindow *view);

    // Opens the submenu the action carries under its button in its group's
    // tool bar, or under the group's menu title.
    void popupCarriedMenu(ActionId id);
    void updateLeftColumn();
    void setAxisMode(bool linear);
    void setHeaderMode(bool external);
    void zoom(bool in);
    void updateModeActions(NodeViewWindow *view);
    void showViewGroups(bool shown);
    NodeViewWindow *currentNodeView() const;
    Node *currentNode() const;
    Project *currentProject() const;

    Tracer &m_tracer;
    // Made first: the actions that arrange the views connect to it.
    QMdiArea *m_mdiArea;
    ViewManager *m_views;
    std::array<QAction *, size_t(ActionId::Count)> m_actions{};
    std::array<QMenu *, size_t(MenuId::Count)> m_menus{};
    QActionGroup *m_menuModesGroup = nullptr;
    RecentMenu m_recentNodes;
    RecentMenu m_recentProjects;

    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_leftSplitter = nullptr;
    ItemTree *m_itemTree = nullptr;
    QTableWidget *m_propertyTable = nullptr;
    QScrollArea *m_statsArea = nullptr;
    TaskStatChart *m_taskStatChart = nullptr;
    QMenu *m_projectMenu = nullptr;
    QMenu *m_nodeMenu = nullptr;
    SettingsWindow *m_settingsWindow = nullptr;
    LegendWindow *m_legendWindow = nullptr;
    SmartMenu *m_smartMenu;
    // Owned by the item tree; the projects' items hang below it.
    QTreeWidgetItem *m_treeRoot = nullptr;
    ItemTreeMirror *m_treeMirror = nullptr;
    // The followed files, in the order they were opened; each goes with its
    // node. The status line is made with the first.
    QList<QPointer<TraceFollower>> m_followers;
    QLabel *m_followStatus = nullptr;
    GrowthThrottle *m_growth;
};
