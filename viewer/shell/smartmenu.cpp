/*
 * Keeps every action group in three places at once: a tool bar in the main window, a tabbed tool
 * bar in this strip and a menu on the menu bar. Switching mode then only changes which of them are
 * visible. Groups live in a map keyed by index. addGroup must run for an index before actions,
 * separators or enabling reach it, because those calls silently ignore unknown indices. The mode
 * is read from settings when the strip is built and written back when it is destroyed.
 */
#include "smartmenu.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>

SmartMenu::SmartMenu(QMainWindow *mainWindow, QWidget *parent)
    : QWidget(parent), m_mainWindow(mainWindow), m_strip(new QHBoxLayout(this))
{
    // Fixed height: the strip is only as tall as its tabs.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // No margins or spacing, so the tab widgets sit edge to edge.
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setSpacing(0);
    // A missing or unreadable setting gives 0, the tab mode. A value outside 0 to 3 falls to the
    // default branch, which hides nothing.
    m_mode = QSettings().value(QLatin1String(ModeKey), 0).toInt();

    switch (m_mode) {
    case Tabs:
        m_mainWindow->menuBar()->hide();
        break;
    case Toolbars:
        m_mainWindow->menuBar()->hide();
        hide();
        break;
    case Menus:
    case MenusAndToolbars:
        hide();
        break;
    default:
        break;
    }
}

SmartMenu::~SmartMenu()
{
    // Stores the mode in use at destruction so the next strip starts in it.
    QSettings().setValue(QLatin1String(ModeKey), m_mode);
}

void SmartMenu::addGroup(int index, const QIcon &icon, const QString &title)
{
    Group group;
    group.toolBar = new QToolBar(this);
    group.tabToolBar = new QToolBar(this);
    group.tabWidget = new QTabWidget(this);
    group.menu = new QMenu(title, this);

    group.toolBar->setWindowTitle(title);
    group.toolBar->setIconSize(QSize(16, 16));
    // A group added while tabs or menus are in use starts with its tool bar hidden, like the other
    // groups.
    group.toolBar->setVisible(showsToolBars(m_mode));
    group.tabToolBar->setIconSize(QSize(24, 24));
    // The tab holds the 24-pixel tool bar; the same actions go to both tool bars and the menu.
    group.tabWidget->addTab(group.tabToolBar, icon, title);
    m_strip->addWidget(group.tabWidget, 0);
    m_mainWindow->addToolBar(group.toolBar);
    m_mainWindow->menuBar()->addMenu(group.menu);

    m_groups.insert(index, group);
    // Recomputed after each addition so that only one enabled tab takes the spare width.
    applyTabSizePolicies();
}

void SmartMenu::addGroupAction(int index, QAction *action)
{
    const auto it = m_groups.constFind(index);
    if (it == m_groups.cend())
        return;
    it->toolBar->addAction(action);
    it->tabToolBar->addAction(action);
    it->menu->addAction(action);
}

void SmartMenu::addGroupSeparator(int index)
{
    const auto it = m_groups.constFind(index);
    if (it == m_groups.cend())
        return;
    it->toolBar->addSeparator();
    it->tabToolBar->addSeparator();
    it->menu->addSeparator();
}

void SmartMenu::setGroupEnabled(int index, bool shown)
{
    const auto it = m_groups.constFind(index);
    if (it == m_groups.cend())
        return;
    it->tabWidget->setVisible(shown);
    // Outside the tool bar modes the tool bar is left alone; setMode later shows it or not from
    // the menu's enabled flag.
    if (showsToolBars(m_mode))
        it->toolBar->setVisible(shown);
    // The menu's enabled flag serves as the group's stored state, read by isGroupEnabled, setMode
    // and applyTabSizePolicies.
    it->menu->setEnabled(shown);
    applyTabSizePolicies();
}

bool SmartMenu::isGroupEnabled(int index) const
{
    const auto it = m_groups.constFind(index);
    // An unknown index counts as disabled.
    return it != m_groups.cend() && it->menu->isEnabled();
}

QToolBar *SmartMenu::groupToolBar(int index) const
{
    const auto it = m_groups.constFind(index);
    if (it == m_groups.cend())
        return nullptr;
    return m_mode == Tabs ? it->tabToolBar : it->toolBar;
}

QToolBar *SmartMenu::groupMainToolBar(int index) const
{
    const auto it = m_groups.constFind(index);
    return it == m_groups.cend() ? nullptr : it->toolBar;
}

QTabWidget *SmartMenu::groupTabWidget(int index) const
{
    const auto it = m_groups.constFind(index);
    return it == m_groups.cend() ? nullptr : it->tabWidget;
}

QMenu *SmartMenu::groupMenu(int index) const
{
    const auto it = m_groups.constFind(index);
    return it == m_groups.cend() ? nullptr : it->menu;
}

void SmartMenu::setMode(int mode)
{
    const int old = m_mode;
    if (mode == old)
        return;

    // Tool bars change only when the mode passes between the families
    // {tabs, menus} and {tool bars, menus + tool bars}, so a tool bar the user
    // closed stays closed within a family.
    const bool oldInFamilyWithout = old == Tabs || old == Menus;
    const bool oldInFamilyWith = showsToolBars(old);
    switch (mode) {
    case Tabs:
    case Menus:
        if (oldInFamilyWith) {
            for (const Group &group : std::as_const(m_groups))
                group.toolBar->hide();
        }
        // Example: from mode 1 to mode 2 the tool bars hide, the menu bar shows and the strip
        // stays hidden.
        m_mainWindow->menuBar()->setVisible(mode == Menus);
        setVisible(mode == Tabs);
        break;
    case Toolbars:
    case MenusAndToolbars:
        if (oldInFamilyWithout) {
            for (const Group &group : std::as_const(m_groups)) {
                // Disabled groups keep their tool bars hidden, as setGroupEnabled left them.
                if (group.menu->isEnabled())
                    group.toolBar->show();
            }
        }
        setVisible(false);
        m_mainWindow->menuBar()->setVisible(mode == MenusAndToolbars);
        break;
    default:
        break;
    }
    // The new mode is stored even when it matches no case, and is saved on destruction.
    m_mode = mode;
}

void SmartMenu::applyTabSizePolicies()
{
    // The right-most shown tab takes the width the strip has to spare.
    bool stretchGiven = false;
    // Walks the map from the highest index down. The first enabled group met gets the stretch and
    // every lower one stays at its minimum width.
    for (auto it = m_groups.cend(); it != m_groups.cbegin();) {
        --it;
        // Disabled groups have hidden tab widgets and keep whatever policy they had.
        if (!it->menu->isEnabled())
            continue;
        it->tabWidget->setSizePolicy(stretchGiven ? QSizePolicy::Minimum : QSizePolicy::MinimumExpanding,
                                     QSizePolicy::Fixed);
        stretchGiven = true;
    }
}
