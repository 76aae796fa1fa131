#pragma once

#include "nodeviewwindow.h"

#include <QMainWindow>

class ItemTree;
class Node;
class QAction;
class QActionGroup;
class QContextMenuEvent;
class QKeyEvent;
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
class Tracer;
class TracerItem;

// The viewer's one top-level window: every command as an action laid out by
// the SmartMenu, the item tree, property browser and task statistics on the
// left, and the node views as tabs of an MDI area on the right.
class TracerWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Group { FileGroup = 0, TracerGroup = 1, ViewsGroup = 2, ProjectGroup = 3, NodeGroup = 4, ViewGroup = 5, HelpGroup = 6 };

    static constexpr const char *Version = "3.5.3.2";

    explicit TracerWindow(Tracer &tracer, QWidget *parent = nullptr);
    ~TracerWindow() override;

    void openAndView(const QString &path, int source);
    void viewNode(Node *node, bool apart);
    void openTraceFiles(const QString &startDirectory);

    ItemTree *itemTree() const { return m_itemTree; }
    QTreeWidgetItem *treeRoot() const { return m_treeRoot; }
    QTableWidget *propertyTable() const { return m_propertyTable; }
    TaskStatChart *taskStatChart() const { return m_taskStatChart; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    SmartMenu *smartMenu() const { return m_smartMenu; }
    QMenu *recentNodesMenu() const { return m_recentNodesMenu; }
    QMenu *recentProjectsMenu() const { return m_recentProjectsMenu; }
    QMenu *viewListMenu() const { return m_viewListMenu; }
    QMenu *projectMenu() const { return m_projectMenu; }
    QMenu *nodeMenu() const { return m_nodeMenu; }
    SettingsWindow *settingsWindow() const { return m_settingsWindow; }
    QList<NodeViewWindow *> nodeViews() const;

signals:
    void curNode_Changed(Node *node, NodeViewWindow *view);

public slots:
    void on_action_Settings_triggered();
    void on_action_OpenNode_triggered();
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

private:
    void readGeometry();
    void writeGeometry();
    void createActions();
    void createGroups();
    void createContextMenus();
    void createCentralWidget();
    void createConnections();
    NodeViewWindow *createNodeView(Project *project, int viewNumber);

    QAction *makeAction(const char *objectName, const QString &text, const QString &icon,
                        const QString &toolTip = QString(), const QKeySequence &shortcut = QKeySequence());

    void addToRecentLists(const QString &path);
    void addRecentEntry(const QString &text, QMenu *menu, int limit, const QIcon &icon);
    void loadRecentNodes();
    void loadRecentProjects();
    void saveRecentNodes();
    void saveRecentProjects();
    void clearMenu(QMenu *menu);
    Node *openWithProgress(const QString &path, int source);
    void showNodeInTree(Node *node);

    void popupActionMenu(QAction *action, int group, QMenu *menu);
    void updateLeftColumn();
    void updateModeActions(NodeViewWindow *view);
    void showViewGroups(bool shown);
    NodeViewWindow *currentNodeView() const;
    Node *currentNode() const;
    Project *currentProject() const;

    Tracer &m_tracer;

    QAction *m_actionOpenNode;
    QAction *m_actionRecentNodes;
    QAction *m_actionRecentProjects;
    QAction *m_actionToggleItemTree;
    QAction *m_actionTogglePropBrowser;
    QAction *m_actionToggleTaskStats;
    QAction *m_actionSettings;
    QAction *m_actionMenuMode;
    QAction *m_actionModeTabs;
    QAction *m_actionModeToolbars;
    QAction *m_actionModeMenus;
    QAction *m_actionModeMenusToolbars;
    QActionGroup *m_menuModesGroup;
    QAction *m_actionViewList;
    QAction *m_actionTileViews;
    QAction *m_actionTileViewsVertically;
    QAction *m_actionCascadeViews;
    QAction *m_actionFitViews;
    QAction *m_actionCloseView;
    QAction *m_actionCloseAllViews;
    QAction *m_actionCloseProject;
    QAction *m_actionViewNodes;
    QAction *m_actionCloseNode;
    QAction *m_actionViewNode;
    QAction *m_actionViewNodeApart;
    QAction *m_actionScrollSync;
    QAction *m_actionAxisMode;
    QAction *m_actionLinearMode;
    QAction *m_actionLogMode;
    QAction *m_actionHeader;
    QAction *m_actionInternalHeader;
    QAction *m_actionExternalHeader;
    QAction *m_actionZoomIn;
    QAction *m_actionZoomOut;
    QAction *m_actionHelp;

    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_leftSplitter = nullptr;
    ItemTree *m_itemTree = nullptr;
    QTableWidget *m_propertyTable = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QScrollArea *m_statsArea = nullptr;
    TaskStatChart *m_taskStatChart = nullptr;
    QMenu *m_recentNodesMenu;
    QMenu *m_recentProjectsMenu;
    QMenu *m_viewListMenu;
    QMenu *m_modeMenu;
    QMenu *m_headerMenu;
    QMenu *m_projectMenu = nullptr;
    QMenu *m_nodeMenu = nullptr;
    QMenu *m_menuModeMenu;
    SettingsWindow *m_settingsWindow = nullptr;
    SmartMenu *m_smartMenu;
    // Owned by the item tree; the projects' items hang below it.
    QTreeWidgetItem *m_treeRoot = nullptr;
};
