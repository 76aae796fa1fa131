/*
 * Tests SmartMenu, which shows groups of actions as tabs, tool bars, menu bar menus, or menus with
 * tool bars. The mode number is stored in QSettings under SmartMenu::ModeKey. MenuWindow builds a
 * main window with the SmartMenu as central widget and three groups of one action each, optionally
 * after storing a mode. The tests check which of menu bar, tab widget and per-group tool bars are
 * hidden for each mode and after mode switches. The window is never shown, so visibility is read
 * through isHidden().
 */
#include "shellfixture.h"

#include "smartmenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

// A main window with three groups, as the viewer builds them.
struct MenuWindow
{
    // A negative storedMode writes nothing, so the menu starts from whatever the cleared store
    // gives.
    explicit MenuWindow(int storedMode = -1)
    {
        if (storedMode >= 0)
            QSettings().setValue(QLatin1String(SmartMenu::ModeKey), storedMode);
        menu = new SmartMenu(&window, &window);
        window.setCentralWidget(menu);
        for (int group = 0; group < 3; ++group) {
            menu->addGroup(group, QIcon(), QStringLiteral("Group %1").arg(group));
            menu->addGroupAction(group, new QAction(QStringLiteral("Action %1").arg(group), &window));
        }
    }

    // The window is never shown, so isVisible() would be false for every bar; isHidden() reports
    // only explicit hiding.
    bool toolBarShown(int group) const { return !menu->groupMainToolBar(group)->isHidden(); }

    QMainWindow window;
    SmartMenu *menu;
};

class TestSmartMenu : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellEnvironment::clearSettings(); }

    void startByStoredMode_data();
    void startByStoredMode();
    void groupsAppearInEveryPlace();
    void hiddenGroupsStayHiddenAcrossModes();
    void switchWithinAFamilyLeavesToolBars_data();
    void switchWithinAFamilyLeavesToolBars();
    void storedModeOutOfRange();
    void rightMostShownTabStretches();
    void groupToolBarFollowsMode_data();
    void groupToolBarFollowsMode();
    void unknownGroupsAreIgnored();

private:
    ShellEnvironment m_environment;
};

void TestSmartMenu::startByStoredMode_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("menuBar");
    QTest::addColumn<bool>("toolBars");
    QTest::addColumn<bool>("tabs");

    // With nothing stored the mode is 0, which is why the test compares against qMax(stored, 0).
    QTest::newRow("nothing stored") << -1 << false << false << true;
    QTest::newRow("tabs") << 0 << false << false << true;
    QTest::newRow("tool bars") << 1 << false << true << false;
    QTest::newRow("menus") << 2 << true << false << false;
    QTest::newRow("menus and tool bars") << 3 << true << true << false;
}

void TestSmartMenu::startByStoredMode()
{
    QFETCH(int, stored);
    QFETCH(bool, menuBar);
    QFETCH(bool, toolBars);
    QFETCH(bool, tabs);

    MenuWindow shell(stored);
    QCOMPARE(shell.menu->mode(), qMax(stored, 0));
    QCOMPARE(!shell.window.menuBar()->isHidden(), menuBar);
    QCOMPARE(!shell.menu->isHidden(), tabs);
    for (int group = 0; group < 3; ++group)
        QCOMPARE(shell.toolBarShown(group), toolBars);
}

void TestSmartMenu::groupsAppearInEveryPlace()
{
    MenuWindow shell;
    QCOMPARE(shell.window.menuBar()->actions().size(), 3);
    QCOMPARE(shell.window.menuBar()->actions().at(1)->text(), QStringLiteral("Group 1"));
    QCOMPARE(shell.menu->groupTabWidget(2)->tabText(0), QStringLiteral("Group 2"));
    // Each group has two tool bars: the main one with 16-pixel icons and the one in its tab with
    // 24-pixel icons.
    QCOMPARE(shell.menu->groupMainToolBar(0)->iconSize(), QSize(16, 16));
    QCOMPARE(shell.menu->groupToolBar(0)->iconSize(), QSize(24, 24));
    shell.menu->addGroupSeparator(1);
    // A separator goes into both the group's menu and its main tool bar, after the group's one
    // action.
    QCOMPARE(shell.menu->groupMenu(1)->actions().size(), 2);
    QVERIFY(shell.menu->groupMenu(1)->actions().at(1)->isSeparator());
    QCOMPARE(shell.menu->groupMainToolBar(1)->actions().size(), 2);
}

void TestSmartMenu::hiddenGroupsStayHiddenAcrossModes()
{
    MenuWindow shell;
    // Disabling a group disables its menu and hides its tab.
    shell.menu->setGroupEnabled(1, false);
    QVERIFY(!shell.menu->groupMenu(1)->isEnabled());
    QVERIFY(shell.menu->groupTabWidget(1)->isHidden());

    shell.menu->setMode(SmartMenu::Toolbars);
    QVERIFY(shell.toolBarShown(0));
    // In tool bar mode the disabled group's bar stays hidden while the others show.
    QVERIFY(!shell.toolBarShown(1));
    QVERIFY(shell.toolBarShown(2));
    QVERIFY(shell.menu->isHidden());
    QVERIFY(shell.window.menuBar()->isHidden());

    shell.menu->setGroupEnabled(1, true);
    // Enabling the group again shows its bar at once, since tool bar mode is active.
    QVERIFY(shell.toolBarShown(1));
    shell.menu->setMode(SmartMenu::Tabs);
    // Switching to tabs hides every group tool bar again.
    for (int group = 0; group < 3; ++group)
        QVERIFY(!shell.toolBarShown(group));
}

void TestSmartMenu::switchWithinAFamilyLeavesToolBars_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("tool bars to menus and tool bars") << 1 << 3;
    QTest::newRow("tabs to menus") << 0 << 2;
}

void TestSmartMenu::switchWithinAFamilyLeavesToolBars()
{
    QFETCH(int, from);
    QFETCH(int, to);

    MenuWindow shell(from);
    // The user closes or opens one tool bar by hand.
    QToolBar *touched = shell.menu->groupMainToolBar(0);
    // isVisibleTo(&shell.window) measures visibility relative to the unshown window, so this flips
    // the bar's own state.
    touched->setVisible(!touched->isVisibleTo(&shell.window));
    const bool touchedShown = !touched->isHidden();

    shell.menu->setMode(to);
    // Modes 1 and 3 both show tool bars, and 0 and 2 both hide them, so a switch inside such a
    // pair keeps the bar's hand-set state. The menu bar shows for modes 2 and up, tabs only for 0.
    QCOMPARE(!touched->isHidden(), touchedShown);
    QCOMPARE(!shell.window.menuBar()->isHidden(), to >= 2);
    QCOMPARE(!shell.menu->isHidden(), to == 0);
}

void TestSmartMenu::storedModeOutOfRange()
{
    {
        // A stored 5 shows both the menu bar and the tabs but no group tool bar.
        MenuWindow shell(5);
        QVERIFY(!shell.window.menuBar()->isHidden());
        QVERIFY(!shell.menu->isHidden());
        QVERIFY(!shell.toolBarShown(0));

        shell.menu->setMode(SmartMenu::Toolbars);
        // Coming from mode 5, the test expects a switch to Toolbars to leave group tool bar 0
        // hidden.
        QVERIFY(!shell.toolBarShown(0));
        shell.menu->setMode(9);
        QCOMPARE(shell.menu->mode(), 9);
    }
    // The mode 9 set last is found in the store once the window is gone.
    QCOMPARE(QSettings().value(QLatin1String(SmartMenu::ModeKey)).toInt(), 9);
}

void TestSmartMenu::rightMostShownTabStretches()
{
    MenuWindow shell;
    // Only the right-most shown tab may stretch: it gets MinimumExpanding, the others Minimum.
    auto policy = [&shell](int group) { return shell.menu->groupTabWidget(group)->sizePolicy().horizontalPolicy(); };
    QCOMPARE(policy(2), QSizePolicy::MinimumExpanding);
    QCOMPARE(policy(1), QSizePolicy::Minimum);
    QCOMPARE(policy(0), QSizePolicy::Minimum);

    shell.menu->setGroupEnabled(2, false);
    // Disabling group 2 hides its tab, so group 1 becomes the right-most shown tab and takes the
    // stretch.
    QCOMPARE(policy(1), QSizePolicy::MinimumExpanding);
    QCOMPARE(policy(0), QSizePolicy::Minimum);
}

void TestSmartMenu::groupToolBarFollowsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tabToolBar");

    QTest::newRow("tabs") << 0 << true;
    QTest::newRow("tool bars") << 1 << false;
    QTest::newRow("menus") << 2 << false;
    QTest::newRow("menus and tool bars") << 3 << false;
}

void TestSmartMenu::groupToolBarFollowsMode()
{
    QFETCH(int, mode);
    QFETCH(bool, tabToolBar);

    MenuWindow shell;
    shell.menu->setMode(mode);
    QToolBar *toolBar = shell.menu->groupToolBar(1);
    // In tab mode groupToolBar() returns the tool bar inside the group's tab; in every other mode
    // it returns the group's main tool bar.
    QCOMPARE(toolBar == shell.menu->groupMainToolBar(1), !tabToolBar);
    QCOMPARE(toolBar->parentWidget() != nullptr && shell.menu->groupTabWidget(1)->isAncestorOf(toolBar), tabToolBar);
}

void TestSmartMenu::unknownGroupsAreIgnored()
{
    MenuWindow shell;
    QAction stray(QStringLiteral("stray"));
    // Group 7 was never added, so these calls change nothing: there is no tool bar for it and the
    // action is attached nowhere.
    shell.menu->addGroupAction(7, &stray);
    shell.menu->addGroupSeparator(7);
    shell.menu->setGroupEnabled(7, false);
    QVERIFY(!shell.menu->groupToolBar(7));
    QVERIFY(stray.associatedObjects().isEmpty());
}

QTEST_MAIN(TestSmartMenu)
#include "tst_smartmenu.moc"
