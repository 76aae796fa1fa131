#pragma once

#include <QMap>
#include <QWidget>

class QHBoxLayout;
class QIcon;
class QMainWindow;
class QMenu;
class QTabWidget;
class QToolBar;

// Shows every group of actions as a menu of the main window's menu bar, a
// tool bar of its tool bar area and a tab of a strip of tabbed tool bars,
// and makes visible the places the current menu mode asks for:
// 0 tabs, 1 tool bars, 2 menus, 3 menus and tool bars.
class SmartMenu : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Tabs = 0, Toolbars = 1, Menus = 2, MenusAndToolbars = 3 };

    static constexpr const char *ModeKey = "application/tracer/menu_mode";

    SmartMenu(QMainWindow *mainWindow, QWidget *parent);
    ~SmartMenu() override;

    int mode() const { return m_mode; }
    void setMode(int mode);

    void addGroup(int index, const QIcon &icon, const QString &title);
    void addGroupAction(int index, QAction *action);
    void addGroupSeparator(int index);
    void setGroupEnabled(int index, bool shown);
    bool isGroupEnabled(int index) const;

    // The tool bar that shows the group in the current mode (the tab's in
    // mode 0); null for an unknown group.
    QToolBar *groupToolBar(int index) const;
    QToolBar *groupMainToolBar(int index) const;
    QTabWidget *groupTabWidget(int index) const;
    QMenu *groupMenu(int index) const;

private:
    struct Group
    {
        QToolBar *toolBar;
        QToolBar *tabToolBar;
        QTabWidget *tabWidget;
        QMenu *menu;
    };

    static bool showsToolBars(int mode) { return mode == Toolbars || mode == MenusAndToolbars; }
    void applyTabSizePolicies();

    int m_mode;
    QMainWindow *m_mainWindow;
    QHBoxLayout *m_strip;
    QMap<int, Group> m_groups;
};
