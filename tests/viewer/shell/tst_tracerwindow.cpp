/*
 * Tests the tracer's main window through ShellFixture, which builds a Tracer and a TracerWindow;
 * init clears the stored settings before each test function and data row. The tests check the
 * window on a first start, geometry written to QSettings when a fixture is destroyed and read back
 * by the next one, and each named QAction's text, tool tip, shortcut, check state and submenu.
 * They also check the order of entries in the group menus, context menus and submenus, and how the
 * SmartMenu groups and the property table follow the item tree's current item. Others drive the
 * panel toggles, the header mode, and following a growing trace file through TraceFollower::poll,
 * and check the layout of the legend and the window's width. Actions are looked up by object name,
 * so renaming an action breaks these tests.
 */
#include "shellfixture.h"

#include "itemtree.h"
#include "legendwindow.h"
#include "node.h"
#include "project.h"
#include "smartmenu.h"
#include "tracefiles.h"
#include "tracefollower.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Each private slot is a test function; a slot with a _data partner runs once for each row that
// partner adds, and the row name appears in failure reports.
class TestTracerWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The tests that read QSettings back, or
    // that seed it before building a fixture, rely on this to see only the values they wrote.
    void init() { ShellEnvironment::clearSettings(); }

    void firstStartWithEmptyStore();
    void geometryKeptAcrossRestart_data();
    void geometryKeptAcrossRestart();
    void actions_data();
    void actions();
    void menusListTheirActions_data();
    void menusListTheirActions();
    void menuModeActionMatchesStoredMode_data();
    void menuModeActionMatchesStoredMode();
    void groupsAndPropertiesFollowCurrentItem_data();
    void groupsAndPropertiesFollowCurrentItem();
    void panelsHideTheLeftColumn();
    void headerWithoutViews();
    void followingShowsItsStateAndStops();
    void legendShowsItsTextsWhole();
    void windowStaysOnTheScreenWhenGroupsAppear();

private:
    // Looks up an action among the window's children by object name. findChild searches
    // recursively, so actions owned by submenus are found too, and it yields nullptr when no child
    // has that name.
    QAction *action(const ShellFixture &shell, const char *name) const;

    ShellEnvironment m_environment;
};

// The legend opens from its action, wide enough that no explanation ends
// in "...".
void TestTracerWindow::legendShowsItsTextsWhole()
{
    // Built but not shown; the legend action opens its own window, which is awaited below.
    ShellFixture shell;
    action(shell, "action_Legend")->trigger();
    LegendWindow *legend = shell.window->legendWindow();
    QVERIFY(legend);
    QVERIFY(QTest::qWaitForWindowExposed(legend));
    QTreeWidget *entries = legend->entries();
    // The viewport width is the area left for text once the frame and any vertical scroll bar are
    // taken away, so it is the real limit for each entry.
    const int visible = entries->viewport()->width();
    int checked = 0;
    // The iterator walks every item depth first, child entries included, so nested explanations
    // are measured too.
    for (QTreeWidgetItemIterator it(entries); *it; ++it) {
        const QRect rect = entries->visualItemRect(*it);
        QVERIFY2(!rect.isEmpty(), qPrintable((*it)->text(0)));
        // Room for an icon is added only for items that have one. For example, an item rect
        // starting at 20 with a 16-pixel icon and text 150 pixels wide gives textEnd 186, which
        // must be below a viewport of, say, 200.
        const int iconRoom = (*it)->icon(0).isNull() ? 0 : entries->iconSize().width();
        const int textEnd = rect.left() + iconRoom + entries->fontMetrics().horizontalAdvance((*it)->text(0));
        // The comparison is strict, so text ending exactly at the viewport edge still fails; the
        // item's text is printed to name the entry that would be elided.
        QVERIFY2(textEnd < visible, qPrintable((*it)->text(0)));
        ++checked;
    }
    // Guards against an empty legend, which would otherwise pass without measuring anything.
    QVERIFY(checked > 0);
}

QAction *TestTracerWindow::action(const ShellFixture &shell, const char *name) const
{
    // The Latin-1 name is turned into a QString for the lookup, so the caller's char pointer only
    // has to live for the duration of the call.
    return shell.window->findChild<QAction *>(QLatin1String(name));
}

void TestTracerWindow::firstStartWithEmptyStore()
{
    ShellFixture shell;
    TracerWindow &window = *shell.window;

    QCOMPARE(window.windowTitle(), QStringLiteral("Tessary 3.5.3.2"));
    // With no stored geometry the window falls back to 500 by 400 at the origin, in normal state.
    QCOMPARE(window.size(), QSize(500, 400));
    QCOMPARE(window.pos(), QPoint(0, 0));
    QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));

    // A default-constructed QSettings reads the application's default store, the same one the
    // window wrote its defaults to during construction.
    const QSettings settings;
    // A first start writes a default of 5 for both recent-file limits, while both recent menus
    // start empty.
    QCOMPARE(settings.value(QStringLiteral("settings/recent_nodes_max_count")).toInt(), 5);
    QCOMPARE(settings.value(QStringLiteral("settings/recent_projects_max_count")).toInt(), 5);
    QVERIFY(window.recentNodesMenu()->actions().isEmpty());
    QVERIFY(window.recentProjectsMenu()->actions().isEmpty());

    // Index i is group i: File (0), Tracer (1) and Help (6) are usable at once, while the Views,
    // Project, Node and View groups wait for something to be open or selected.
    const QList<bool> shown = {true, true, false, false, false, false, true};
    for (int group = 0; group < shown.size(); ++group) {
        QCOMPARE(window.smartMenu()->isGroupEnabled(group), shown.at(group));
        // A disabled group's tab widget is hidden, so the two checks move together for every
        // group.
        QCOMPARE(window.smartMenu()->groupTabWidget(group)->isHidden(), !shown.at(group));
    }
    // Only the first and last group titles are checked here; menusListTheirActions checks the
    // entries of every group.
    QCOMPARE(window.smartMenu()->groupMenu(0)->title(), QStringLiteral("File"));
    QCOMPARE(window.smartMenu()->groupMenu(6)->title(), QStringLiteral("Help"));

    QCOMPARE(window.treeRoot()->text(0), QStringLiteral("Tessary"));
    QCOMPARE(window.itemTree()->headerItem()->text(0), QStringLiteral("Node Tree"));
    QCOMPARE(window.propertyTable()->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
    QCOMPARE(window.propertyTable()->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
}

void TestTracerWindow::geometryKeptAcrossRestart_data()
{
    QTest::addColumn<bool>("maximizeBeforeClosing");

    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void TestTracerWindow::geometryKeptAcrossRestart()
{
    // Both rows first store a normal geometry of 640 by 480 at (30, 40); only the second run
    // differs.
    QFETCH(bool, maximizeBeforeClosing);
    {
        // Destroying the fixture at the end of this block is what writes the geometry to settings.
        ShellFixture shell;
        shell.window->resize(640, 480);
        shell.window->move(30, 40);
    }
    {
        // A second fixture must read back exactly what the first one left.
        ShellFixture shell;
        QCOMPARE(shell.window->size(), QSize(640, 480));
        QCOMPARE(shell.window->pos(), QPoint(30, 40));
        // The window is resized to 700 by 500 before it is maximized, yet the checks below still
        // expect a width of 640. While maximized, only the maximized flag changes in the store,
        // and the normal geometry stays as the earlier run left it.
        if (maximizeBeforeClosing) {
            shell.window->resize(700, 500);
            shell.window->setWindowState(Qt::WindowMaximized);
        }
    }
    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("application/main_window/maximized")).toBool(), maximizeBeforeClosing);
    // The values are compared as text, for example "640" and "40", so a stored number and a stored
    // string must both convert to the same text.
    QCOMPARE(settings.value(QStringLiteral("application/main_window/width")).toString(), QStringLiteral("640"));
    QCOMPARE(settings.value(QStringLiteral("application/main_window/top")).toString(), QStringLiteral("40"));

    // A third start reads the flag and opens maximized when the previous run ended that way.
    ShellFixture restarted;
    QCOMPARE(restarted.window->windowState().testFlag(Qt::WindowMaximized), maximizeBeforeClosing);
    // Leaving the maximized state must restore the normal geometry from the store, for example 640
    // by 480 at (30, 40), not the 700 by 500 set just before maximizing.
    restarted.window->setWindowState(Qt::WindowNoState);
    QCOMPARE(restarted.window->size(), QSize(640, 480));
    QCOMPARE(restarted.window->pos(), QPoint(30, 40));
}

void TestTracerWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("checkState");   // -1 not checkable, 0 unchecked, 1 checked
    QTest::addColumn<bool>("hasMenu");

    // An empty key sequence marks actions with no shortcut, and QCOMPARE against it checks that
    // none was set.
    const QKeySequence none;
    // The row name doubles as the action's object name. A null tool tip means the tool tip is
    // expected to equal the text, which is what QAction reports when no tool tip was set.
    auto row = [](const char *name, const char *text, const char *toolTip, const QKeySequence &shortcut,
                  int checkState, bool hasMenu) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                            << QString::fromLatin1(toolTip ? toolTip : text) << shortcut << checkState << hasMenu;
    };
    row("action_OpenNode", "Open Node Tracefile", "Open Node Tracefile (Ctrl+N)", QKeySequence(QStringLiteral("Ctrl+N")), -1, false);
    row("action_Follow", "Follow Tracefile...", "Follow a tracefile that its node is still recording", none, -1, false);
    row("action_RecentNodes", "Recent Node Tracefiles", nullptr, none, -1, true);
    row("action_RecentProjects", "Recent Projects", nullptr, none, -1, true);
    row("action_ToggleItemTree", "Toggle Node Tree", "Toggle Node Tree (F5)", QKeySequence(Qt::Key_F5), 1, false);
    row("action_TogglePropBrowser", "Toggle Property Browser", "Toggle Property Browser (F6)", QKeySequence(Qt::Key_F6), 1, false);
    row("action_ToggleTaskStats", "Toggle Task Stats", "Toggle Task Stats (F7)", QKeySequence(Qt::Key_F7), 1, false);
    row("action_Settings", "Settings...", "Settings", none, -1, false);
    row("action_MenuMode", "Menu Mode", nullptr, none, -1, true);
    row("action_ModeTabs", "Tabs", nullptr, none, 1, false);
    row("action_ModeToolbars", "Toolbars", nullptr, none, 0, false);
    row("action_ModeMenus", "Menus", nullptr, none, 0, false);
    row("action_ModeMenusToolbars", "Menus + Toolbars", nullptr, none, 0, false);
    row("action_ViewList", "View List", nullptr, none, -1, true);
    row("action_TileViews", "Tile Views", nullptr, none, -1, false);
    row("action_TileViewsVertically", "Tile Views Vertically", nullptr, none, -1, false);
    row("action_CascadeViews", "Cascade Views", nullptr, none, -1, false);
    row("action_FitViews", "Fit Views", nullptr, none, -1, false);
    row("action_CloseView", "Close Active View", nullptr, none, -1, false);
    row("action_CloseAllViews", "Close All Views", nullptr, none, -1, false);
    row("action_CloseNode", "Close Node", "Close Node (Ctrl+F4)", QKeySequence(QStringLiteral("Ctrl+F4")), -1, false);
    // The tool tips mention Enter, but neither action has a shortcut: the item tree reacts to
    // Return itself, as treeCommands in the view placement tests shows.
    row("action_ViewNode", "View Node", "View Node (Enter)", none, -1, false);
    row("action_ViewNodeApart", "View Node Apart", "View Node Apart (Ctrl+Enter)", none, -1, false);
    row("action_CloseProject", "Close Project", "Close Project (Shift+F4)", QKeySequence(QStringLiteral("Shift+F4")), -1, false);
    row("action_ViewNodes", "View All Project Nodes (Enter)", nullptr, none, -1, false);
    row("action_ScrollSync", "Scroll Synchronization", "Scroll Synchronization (F8)", QKeySequence(Qt::Key_F8), 1, false);
    // Carries a submenu of the two axis modes; its text names the active view's mode.
    row("action_AxisMode", "Linear Mode", "Linear Mode (F9)", QKeySequence(Qt::Key_F9), -1, true);
    row("action_LinearMode", "Linear Mode", nullptr, none, -1, false);
    row("action_LogMode", "Logarithmic Mode", nullptr, none, -1, false);
    // The text and tool tip name the header mode in force, starting with External;
    // headerWithoutViews flips them.
    row("action_Header", "External Header", "External Header (F10)", QKeySequence(Qt::Key_F10), -1, true);
    row("action_InternalHeader", "Internal Header", nullptr, none, -1, false);
    row("action_ExternalHeader", "External Header", nullptr, none, -1, false);
    // Qt::Key_Plus and Qt::Key_Minus are single keys with no modifier, so the tool tips name them
    // as "+" and "-".
    row("action_ZoomIn", "Zoom In", "Zoom In (+)", QKeySequence(Qt::Key_Plus), -1, false);
    row("action_ZoomOut", "Zoom Out", "Zoom Out (-)", QKeySequence(Qt::Key_Minus), -1, false);
    row("action_Manual", "Help Contents", "Help Contents (F1)", QKeySequence(Qt::Key_F1), -1, false);
    // Export only opens a submenu of the three export actions below, each with its own shortcut.
    row("action_Export", "Export", "Export the active view: Trace Event JSON, event list CSV or image", none, -1, true);
    row("action_ExportTraceEvent", "Trace Event JSON...",
        "Export the active view's nodes in the Trace Event format (Ctrl+E)", QKeySequence(QStringLiteral("Ctrl+E")), -1,
        false);
    row("action_ExportCsv", "Event List CSV...", "Export the event list of the active view's node as CSV (Ctrl+Shift+C)",
        QKeySequence(QStringLiteral("Ctrl+Shift+C")), -1, false);
    row("action_ExportImage", "Export Image...", "Export the active view as a PNG or SVG image (Ctrl+Shift+I)",
        QKeySequence(QStringLiteral("Ctrl+Shift+I")), -1, false);
    row("action_TimingStats", "Timing Statistics", "Timing Statistics of the current node (Ctrl+T)",
        QKeySequence(QStringLiteral("Ctrl+T")), -1, false);
    row("action_Find", "Find...", "Find (Ctrl+F)", QKeySequence(QStringLiteral("Ctrl+F")), -1, false);
    row("action_FindNext", "Find Next", "Find Next (F3)", QKeySequence(Qt::Key_F3), -1, false);
    row("action_FindPrevious", "Find Previous", "Find Previous (Shift+F3)", QKeySequence(QStringLiteral("Shift+F3")), -1, false);
    row("action_GoToTime", "Go to Time...", "Go to Time (Ctrl+Shift+G)", QKeySequence(QStringLiteral("Ctrl+Shift+G")), -1, false);
    row("action_GoToEvent", "Go to Event...", "Go to Event (Ctrl+G)", QKeySequence(QStringLiteral("Ctrl+G")), -1, false);
    row("action_Legend", "Legend", "Legend (Ctrl+L)", QKeySequence(QStringLiteral("Ctrl+L")), -1, false);
}

void TestTracerWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, checkState);
    QFETCH(bool, hasMenu);

    ShellFixture shell;
    // qPrintable's buffer only has to live until action() has built its QString from it.
    const QAction *found = action(shell, qPrintable(name));
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->toolTip(), toolTip);
    QCOMPARE(found->shortcut(), shortcut);
    // A checkState of -1 requires a non-checkable action, 0 a checkable unchecked one, and 1 a
    // checked one. Non-checkable actions always report unchecked, so the next check holds for them
    // too.
    QCOMPARE(found->isCheckable(), checkState >= 0);
    QCOMPARE(found->isChecked(), checkState == 1);
    QCOMPARE(found->menu() != nullptr, hasMenu);
    // The four menu-mode actions are the only ones allowed to lack an icon; every other action
    // listed must have one.
    if (!name.startsWith(QLatin1String("action_Mode")))
        QVERIFY(!found->icon().isNull());
}

// Where each action is listed, in order, a separator written as "-": the
// groups (their menus; tool bars and tabs get the same calls), the context
// menus of project and node items, and the submenus actions carry.
void TestTracerWindow::menusListTheirActions_data()
{
    QTest::addColumn<QString>("menu");      // "group N", "project", "node" or the name of the carrying action
    QTest::addColumn<QStringList>("listed");  // object names without "action_"

    // Group menus receive the same calls as tool bars and tabs, so checking the menu's entries
    // covers all three presentations.
    QTest::newRow("File") << "group 0"
                          << QStringList{"OpenNode", "Follow", "-", "RecentNodes", "RecentProjects", "-", "Export"};
    QTest::newRow("Tracer") << "group 1"
                            << QStringList{"ToggleItemTree", "TogglePropBrowser", "ToggleTaskStats", "-", "MenuMode",
                                           "-", "Settings"};
    QTest::newRow("Views") << "group 2"
                           << QStringList{"ViewList", "-", "TileViews", "TileViewsVertically", "CascadeViews",
                                          "FitViews", "-", "CloseView", "CloseAllViews"};
    QTest::newRow("Project") << "group 3" << QStringList{"ViewNodes", "-", "CloseProject"};
    QTest::newRow("Node") << "group 4" << QStringList{"ViewNode", "ViewNodeApart", "TimingStats", "-", "CloseNode"};
    // Entries such as ZoomToFit or SetCursorA have no row in actions_data, so their names are
    // checked only here.
    QTest::newRow("View") << "group 5"
                          << QStringList{"ScrollSync", "AxisMode",   "Header",       "-",          "ZoomIn",
                                         "ZoomOut",    "ZoomToFit",  "ZoomToSelection", "-",       "SetCursorA",
                                         "SetCursorB", "ClearCursors", "-",          "Find",       "FindNext",
                                         "FindPrevious", "GoToTime", "GoToEvent",    "-",          "Legend"};
    QTest::newRow("Help") << "group 6" << QStringList{"Manual"};
    // The context menus of tree items repeat the Project and Node groups entry for entry.
    QTest::newRow("project item") << "project" << QStringList{"ViewNodes", "-", "CloseProject"};
    QTest::newRow("node item") << "node" << QStringList{"ViewNode", "ViewNodeApart", "TimingStats", "-", "CloseNode"};
    QTest::newRow("menu modes") << "action_MenuMode"
                                << QStringList{"ModeTabs", "ModeToolbars", "ModeMenus", "ModeMenusToolbars"};
    QTest::newRow("axis mode") << "action_AxisMode" << QStringList{"LinearMode", "LogMode"};
    QTest::newRow("header") << "action_Header" << QStringList{"InternalHeader", "ExternalHeader"};
    QTest::newRow("exports") << "action_Export" << QStringList{"ExportTraceEvent", "ExportCsv", "ExportImage"};
    // The view list submenu starts empty. Once a view is open it holds that view's action, which
    // viewNodeJoinsTheProjectsView checks.
    QTest::newRow("no view yet") << "action_ViewList" << QStringList{};
}

void TestTracerWindow::menusListTheirActions()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, listed);

    ShellFixture shell;
    const QMenu *shown = nullptr;
    // mid(6) drops the "group " prefix, for example "group 5" becomes "5" and toInt gives 5. Any
    // other string is taken as the project or node context menu, or else as the object name of the
    // action that carries the submenu.
    if (menu.startsWith(QLatin1String("group ")))
        shown = shell.window->smartMenu()->groupMenu(menu.mid(6).toInt());
    else if (menu == QLatin1String("project"))
        shown = shell.window->projectMenu();
    else if (menu == QLatin1String("node"))
        shown = shell.window->nodeMenu();
    else
        shown = action(shell, qPrintable(menu))->menu();
    // A null menu fails here instead of crashing in the loop below.
    QVERIFY(shown);

    // Separators become "-" and other entries lose their "action_" prefix, for example
    // "action_ZoomIn" becomes "ZoomIn". The comparison of the two lists then checks count and
    // order together.
    QStringList names;
    for (const QAction *entry : shown->actions())
        names.append(entry->isSeparator() ? QStringLiteral("-") : entry->objectName().remove(QStringLiteral("action_")));
    QCOMPARE(names, listed);
}

void TestTracerWindow::menuModeActionMatchesStoredMode_data()
{
    // The stored value is the SmartMenu mode index: 0 tabs, 1 tool bars, 2 menus, 3 both.
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QString>("checkedAction");

    QTest::newRow("tabs") << 0 << "action_ModeTabs";
    QTest::newRow("tool bars") << 1 << "action_ModeToolbars";
    QTest::newRow("menus") << 2 << "action_ModeMenus";
    QTest::newRow("menus and tool bars") << 3 << "action_ModeMenusToolbars";
    // 7 lies outside 0 to 3, and the empty string matches no action name, so none of the four may
    // be checked.
    QTest::newRow("out of range") << 7 << "";
}

void TestTracerWindow::menuModeActionMatchesStoredMode()
{
    QFETCH(int, storedMode);
    QFETCH(QString, checkedAction);

    // Written before the fixture exists, so the window reads it during construction.
    QSettings().setValue(QStringLiteral("application/tracer/menu_mode"), storedMode);
    {
        ShellFixture shell;
        // Exactly the expected action is checked and the other three are not; in the out-of-range
        // row all four are unchecked.
        for (const char *name : {"action_ModeTabs", "action_ModeToolbars", "action_ModeMenus", "action_ModeMenusToolbars"})
            QCOMPARE(action(shell, name)->isChecked(), checkedAction == QLatin1String(name));

        // Choosing a mode from the menu switches the SmartMenu, and the
        // choice is kept for the next start.
        action(shell, "action_ModeMenus")->trigger();
        // Mode 2 is the menus mode, as in the data rows above.
        QCOMPARE(shell.window->smartMenu()->mode(), 2);
    }
    // Read after the fixture is destroyed: every row, the out-of-range one included, must end with
    // 2 stored.
    QCOMPARE(QSettings().value(QStringLiteral("application/tracer/menu_mode")).toInt(), 2);
}

void TestTracerWindow::groupsAndPropertiesFollowCurrentItem_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("projectGroup");
    QTest::addColumn<bool>("nodeGroup");
    QTest::addColumn<int>("propertyRows");

    // The counts are the property table rows for each kind of item: 3 for a project, 10 for a
    // node, 2 for the tasks entry and 4 for one task. The top item disables both groups and
    // empties the table.
    QTest::newRow("project") << "project" << true << false << 3;
    QTest::newRow("node") << "node" << true << true << 10;
    QTest::newRow("tasks entry") << "tasks" << true << true << 2;
    QTest::newRow("task") << "task" << true << true << 4;
    QTest::newRow("top item") << "root" << false << false << 0;
}

void TestTracerWindow::groupsAndPropertiesFollowCurrentItem()
{
    QFETCH(QString, select);
    QFETCH(bool, projectGroup);
    QFETCH(bool, nodeGroup);
    QFETCH(int, propertyRows);

    ShellFixture shell;
    // The tester checks the tree model's invariants on every change made during the test and
    // reports a break as a test failure.
    QAbstractItemModelTester tester(shell.window->itemTree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTemporaryDir dir;
    // Writes the document for node 1 into a temporary file and opens it with a view, giving one
    // project holding one node.
    shell.window->openAndView(TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1)), Tracer::FROM_TRACER);
    // Only one file was opened, so the first project's first node is that node.
    Node *node = shell.tracer->projects().first()->nodes().first().data();

    // The tree root stays selected for the "root" row, since no branch below replaces it.
    QTreeWidgetItem *item = shell.window->treeRoot();
    if (select == QLatin1String("project"))
        item = shell.treeItem(node->project(), TracerItem::PROJECT);
    else if (select == QLatin1String("node"))
        item = shell.treeItem(node, TracerItem::NODE);
    else if (select == QLatin1String("tasks"))
        item = shell.treeItem(node, TracerItem::TASKS);
    else if (select == QLatin1String("task"))
        item = shell.treeItem(node->tasks().value(2).data(), TracerItem::TASK);
    // Start from the other extreme so that every group has to change.
    shell.window->itemTree()->setCurrentItem(select == QLatin1String("root") ? shell.treeItem(node, TracerItem::NODE)
                                                                             : shell.window->treeRoot());
    // This second change of current item is the one under test; the groups and the table must
    // reflect it alone.
    shell.window->itemTree()->setCurrentItem(item);

    // The Project group stays enabled for any item inside a project, while the Node group needs a
    // node or something within it.
    QCOMPARE(shell.window->smartMenu()->isGroupEnabled(TracerWindow::ProjectGroup), projectGroup);
    QCOMPARE(shell.window->smartMenu()->isGroupEnabled(TracerWindow::NodeGroup), nodeGroup);
    QCOMPARE(shell.window->propertyTable()->rowCount(), propertyRows);
    // Filling the browser keeps its headings.
    QCOMPARE(shell.window->propertyTable()->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
}

// Every group's tab shown at once asks for more width than the screen has;
// the window takes what the screen offers and no more.
void TestTracerWindow::windowStaysOnTheScreenWhenGroupsAppear()
{
    ShellFixture shell;
    shell.window->show();
    // Screen and frame geometry are only meaningful once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
    QTemporaryDir dir;
    shell.window->openAndView(TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1)), Tracer::FROM_TRACER);
    Node *node = shell.tracer->projects().first()->nodes().first().data();
    // Selecting a node enables the Node group, and the open view enables the View group, so every
    // group's tab takes width.
    shell.window->itemTree()->setCurrentItem(shell.treeItem(node, TracerItem::NODE));
    QVERIFY(shell.window->smartMenu()->isGroupEnabled(TracerWindow::NodeGroup));
    QVERIFY(shell.window->smartMenu()->isGroupEnabled(TracerWindow::ViewGroup));

    // availableGeometry leaves out areas the desktop reserves, such as task bars.
    const int room = shell.window->screen()->availableGeometry().width();
    // A precondition: on a screen wide enough for every tab the check below could not fail, so the
    // test fails instead of passing without effect.
    QVERIFY2(shell.window->smartMenu()->sizeHint().width() > room,
             "the screen is wide enough for every tab: nothing to check");
    // Delivers posted layout and resize events, so the window has reacted to the wider tab bar
    // before it is measured.
    QCoreApplication::sendPostedEvents();
    // frameGeometry includes the window decorations, so the whole window has to fit; the client
    // width is printed on failure.
    QVERIFY2(shell.window->frameGeometry().width() <= room, qPrintable(QString::number(shell.window->width())));
    // The minimum size hint must fit too, or the window could later be pushed back past the
    // screen.
    QVERIFY(shell.window->minimumSizeHint().width() <= room);
}

void TestTracerWindow::panelsHideTheLeftColumn()
{
    ShellFixture shell;
    QWidget *tree = shell.window->itemTree();
    QWidget *properties = shell.window->propertyTable();
    // The tree's parent is the left column that also holds the property browser and the task stats
    // chart.
    QWidget *column = tree->parentWidget();

    // All three toggles start checked, so each first trigger hides its panel. With only the task
    // stats left, the column stays visible.
    action(shell, "action_ToggleItemTree")->trigger();
    action(shell, "action_TogglePropBrowser")->trigger();
    QVERIFY(!column->isHidden());
    // Hiding the last visible panel hides the whole column.
    action(shell, "action_ToggleTaskStats")->trigger();
    QVERIFY(column->isHidden());

    // Showing one panel again must bring the column back while leaving the other hidden panels
    // hidden.
    action(shell, "action_ToggleItemTree")->trigger();
    QVERIFY(!column->isHidden());
    QVERIFY(!tree->isHidden());
    QVERIFY(properties->isHidden());
}

void TestTracerWindow::headerWithoutViews()
{
    ShellFixture shell;
    QAction *header = action(shell, "action_Header");
    // The header starts external by default, so the first trigger switches it to internal.
    QVERIFY(shell.tracer->externalHeader());

    // The mode lives in the tracer, so switching works with no view open; the text names the new
    // mode and the tool tip adds F10.
    header->trigger();
    QVERIFY(!shell.tracer->externalHeader());
    QCOMPARE(header->text(), QStringLiteral("Internal Header"));
    QCOMPARE(header->toolTip(), QStringLiteral("Internal Header (F10)"));

    header->trigger();
    QVERIFY(shell.tracer->externalHeader());
    QCOMPARE(header->text(), QStringLiteral("External Header"));
    QCOMPARE(header->toolTip(), QStringLiteral("External Header (F10)"));
}

// A followed file is viewed at once; the status line counts its events as
// they come, the node's properties catch up with them shortly after, and
// once the recording is complete following stops, which the status line
// says without a message box: that end is the expected one.
void TestTracerWindow::followingShowsItsStateAndStops()
{
    ShellFixture shell;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content = nodeDocument(1);
    // The offset just past the newline that ends the line holding the first "<event", that is, the
    // start of the second event's line. For example, with "<event" at 120 and the next newline at
    // 180, secondEvent is 181.
    const qsizetype secondEvent = content.indexOf('\n', content.indexOf("<event")) + 1;
    // The closing tag is searched with its four-space indent, so the bytes from secondEvent up to
    // it are exactly the remaining events.
    const qsizetype closing = content.indexOf("    </trace>");
    // The file starts with the header and the first event only, so it reads as a recording still
    // in progress.
    const QString path = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), content.left(secondEvent));
    // Appends raw bytes to the followed file and checks they were all written before the follower
    // is polled.
    const auto append = [&path](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes), bytes.size());
    };

    // Following opens a view at once, with no dialog.
    shell.window->followAndView(path, Tracer::FROM_TRACER);
    QVERIFY(shell.messages.isEmpty());
    QCOMPARE(shell.window->nodeViews().size(), 1);
    NodeViewWindow *view = shell.window->nodeViews().constFirst();
    Node *node = view->currentNode();
    QVERIFY(node && node->isFollowing());
    // The status reads the file name, the events seen and how many bytes are still unread.
    QCOMPARE(shell.window->followStatus(), QStringLiteral("Following Fennic_Node1.trace: 1 events, 0 bytes behind"));
    // The label found by its object name must show the same text that followStatus() returns.
    const auto *status = shell.window->findChild<QLabel *>(QStringLiteral("followStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), shell.window->followStatus());

    QTreeWidgetItem *nodeItem = shell.treeItem(node, TracerItem::NODE);
    shell.window->itemTree()->setCurrentItem(nodeItem);
    const QTableWidget *properties = shell.window->propertyTable();
    // Returns the value cell of the first row whose label matches, or an empty string when no row
    // does.
    const auto property = [properties](const QString &label) {
        for (int row = 0; row < properties->rowCount(); ++row) {
            if (properties->item(row, 0)->text() == label)
                return properties->item(row, 1)->text();
        }
        return QString();
    };
    QCOMPARE(property(QStringLiteral("Events")), QStringLiteral("1"));

    // The follower is a child object of the node it feeds.
    auto *follower = node->findChild<TraceFollower *>();
    QVERIFY(follower);
    append(content.mid(secondEvent, closing - secondEvent));
    // Polling by hand reads the appended bytes at once instead of waiting for the follower's own
    // schedule.
    follower->poll();
    // The two appended events raise the count from 1 to 3, and the event list shows all three at
    // once.
    QCOMPARE(status->text(), QStringLiteral("Following Fennic_Node1.trace: 3 events, 0 bytes behind"));
    QCOMPARE(view->eventList()->model()->rowCount(), 3);
    // The property table is refreshed later than the status line, so QTRY_COMPARE keeps processing
    // events and retrying until a timeout.
    QTRY_COMPARE(property(QStringLiteral("Events")), QStringLiteral("3"));
    // The refresh must not move the tree's current item.
    QCOMPARE(shell.window->itemTree()->currentItem(), nodeItem);

    // The closing tag completes the recording, so the next poll ends the following.
    append(content.mid(closing));
    follower->poll();
    QVERIFY(!node->isFollowing());
    // The expected end produces no message box; only the status label reports it.
    QVERIFY(shell.messages.isEmpty());
    QVERIFY(shell.window->followStatus().isEmpty());
    // Once following stops, followStatus() is empty, but the label keeps the completion message
    // for the file.
    QCOMPARE(status->text(), TraceFollower::completeMessage(QStringLiteral("Fennic_Node1.trace")));
}

// Creates the application object needed by the widgets and runs every test function of this class.
QTEST_MAIN(TestTracerWindow)
#include "tst_tracerwindow.moc"
