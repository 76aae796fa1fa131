// The main window's action table and how it becomes the groups of the
// SmartMenu, the submenus and the context menus: each action is written in
// one row, which says how it looks, where it is listed and what it runs.
#include "tracerwindow.h"

#include "smartmenu.h"
#include "shellresources.h"

#include <QActionGroup>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <iterator>

struct TracerWindow::ActionRow
{
    // NotCheckable leaves the action plain; the other two make it checkable and give its starting
    // state (see makeAction).
    enum Check { NotCheckable, Unchecked, Checked };
    // AfterSeparator puts a separator just before the action wherever it is listed: its SmartMenu
    // group, that group's context menu, or the submenu it sits in.
    enum Break { Adjacent, AfterSeparator };
    // Rows listed in a submenu keep this group, so createGroups and listGroup pass over them.
    static constexpr int NoGroup = -1;

    // Where an action is listed: in a group of the SmartMenu (the group's
    // context menu too, where it has one) or in a submenu that another
    // action carries; a separator may go before it there.
    struct Listing
    {
        // Each constructor fills one target and leaves the other empty, so a row is listed either
        // in a group or in a submenu, never both. The constructors are implicit, which lets a row
        // write {FileGroup} or {MenuId::Export, ActionRow::AfterSeparator}.
        Listing(Group group, Break gap = Adjacent) : group(group), gap(gap) {}
        Listing(MenuId menu, Break gap = Adjacent) : menu(menu), gap(gap) {}

        int group = NoGroup;
        MenuId menu = MenuId::None;
        // Has no default of its own; both constructors set it.
        Break gap;
    };

    // What an action runs: a slot of the window on triggered(), one on
    // toggled(bool), or a way of arranging the MDI area's views; nothing
    // for the menu modes, whose group is connected as a whole.
    struct Handler
    {
        // A default Handler connects nothing. The mode rows use it, since their QActionGroup is
        // connected instead.
        Handler() = default;
        // Overload resolution picks the constructor by the member pointer's type, so a row names
        // the slot directly and exactly one field ends up set. For example,
        // on_action_TileViewsVertically takes no argument and lands in triggered.
        Handler(void (TracerWindow::*slot)()) : triggered(slot) {}
        Handler(void (TracerWindow::*slot)(bool)) : toggled(slot) {}
        // Used for QMdiArea::tileSubWindows and cascadeSubWindows, which makeAction connects to
        // the MDI area itself, not to the window.
        Handler(void (QMdiArea::*slot)()) : arrange(slot) {}

        void (TracerWindow::*triggered)() = nullptr;
        void (TracerWindow::*toggled)(bool) = nullptr;
        void (QMdiArea::*arrange)() = nullptr;
    };

    // Every ActionId before Count has exactly one row, which is what actionRow's search relies on.
    ActionId id;
    // Set as the QAction's object name.
    const char *objectName;
    // Read as Latin-1, as are the other strings of a row.
    const char *text;
    const char *icon;       // in :/interface/resources/; null for none
    const char *toolTip;    // null: the text stands for it
    const char *shortcut;   // QKeySequence text, several separated by "; "; null for none
    // A braced pair such as {FileGroup, ActionRow::AfterSeparator} builds the Listing through its
    // constructors.
    Listing listing;
    Handler handler;
    Check check = NotCheckable;
    // makeAction does not attach this; createActions does so after all actions exist, with
    // QAction::setMenu. A toolbar button or menu entry for the action then opens the submenu.
    MenuId carries = MenuId::None;  // the submenu the action opens
};

struct TracerWindow::GroupRow
{
    Group group;
    const char *title;
    const char *icon;
    // createGroups disables the groups that have false here once every action is listed.
    bool shownAtStart;      // the others are shown while there is something to act on
};

// The order of this table is the order createGroups adds the groups to the SmartMenu.
const TracerWindow::GroupRow TracerWindow::GroupRows[] = {
    {FileGroup, "File", "node_16.png", true},        {TracerGroup, "Tracer", "tracer_16.png", true},
    {ViewsGroup, "Views", "views_16.png", false},    {ProjectGroup, "Project", "node_area_16.png", false},
    {NodeGroup, "Node", "node_view_16.png", false},  {ViewGroup, "View", "view_16.png", false},
    {HelpGroup, "Help", "manual_24.png", true},
};

// In the order the actions are listed: group by group, a submenu's entries
// after the action that carries it.
const TracerWindow::ActionRow TracerWindow::ActionRows[] = {
    // Ctrl+O, the platform's Open key, as well.
    {ActionId::OpenNode, "action_OpenNode", "Open Node Tracefile", "folder_24.png", "Open Node Tracefile (Ctrl+N)",
     "Ctrl+N; Ctrl+O", {FileGroup}, &TracerWindow::on_action_OpenNode_triggered},
    {ActionId::Follow, "action_Follow", "Follow Tracefile...", "follow_24.png",
     "Follow a tracefile that its node is still recording", nullptr, {FileGroup},
     &TracerWindow::on_action_Follow_triggered},
    {ActionId::RecentNodes, "action_RecentNodes", "Recent Node Tracefiles", "node_recent_24.png", nullptr, nullptr,
     {FileGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_ResentNodes_triggered, ActionRow::NotCheckable,
     MenuId::RecentNodes},
    {ActionId::RecentProjects, "action_RecentProjects", "Recent Projects", "node_area_recent_24.png", nullptr, nullptr,
     {FileGroup}, &TracerWindow::on_action_ResentProjects_triggered, ActionRow::NotCheckable, MenuId::RecentProjects},
    {ActionId::Export, "action_Export", "Export", "export_24.png",
     "Export the active view: Trace Event JSON, event list CSV or image", nullptr,
     {FileGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_Export_triggered, ActionRow::NotCheckable,
     MenuId::Export},
    {ActionId::ExportTraceEvent, "action_ExportTraceEvent", "Trace Event JSON...", "export_trace_events_24.png",
     "Export the active view's nodes in the Trace Event format (Ctrl+E)", "Ctrl+E", {MenuId::Export},
     &TracerWindow::on_action_ExportTraceEvent_triggered},
    {ActionId::ExportCsv, "action_ExportCsv", "Event List CSV...", "export_csv_24.png",
     "Export the event list of the active view's node as CSV (Ctrl+Shift+C)", "Ctrl+Shift+C", {MenuId::Export},
     &TracerWindow::on_action_ExportCsv_triggered},
    {ActionId::ExportImage, "action_ExportImage", "Export Image...", "export_image_24.png",
     "Export the active view as a PNG or SVG image (Ctrl+Shift+I)", "Ctrl+Shift+I", {MenuId::Export},
     &TracerWindow::on_action_ExportImage_triggered},

    {ActionId::ToggleItemTree, "action_ToggleItemTree", "Toggle Node Tree", "items_24.png", "Toggle Node Tree (F5)",
     "F5", {TracerGroup}, &TracerWindow::on_action_ToggleItemTree_toggled, ActionRow::Checked},
    {ActionId::TogglePropBrowser, "action_TogglePropBrowser", "Toggle Property Browser", "prop_browser_24.png",
     "Toggle Property Browser (F6)", "F6", {TracerGroup}, &TracerWindow::on_action_TogglePropBrowser_toggled,
     ActionRow::Checked},
    {ActionId::ToggleTaskStats, "action_ToggleTaskStats", "Toggle Task Stats", "stats_24.png", "Toggle Task Stats (F7)",
     "F7", {TracerGroup}, &TracerWindow::on_action_ToggleTaskStats_toggled, ActionRow::Checked},
    {ActionId::MenuMode, "action_MenuMode", "Menu Mode", "menu_modes.png", nullptr, nullptr,
     {TracerGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_MenuMode_Select_triggered,
     ActionRow::NotCheckable, MenuId::MenuModes},
    // In the order of the SmartMenu's modes.
    {ActionId::ModeTabs, "action_ModeTabs", "Tabs", nullptr, nullptr, nullptr, {MenuId::MenuModes}, {},
     ActionRow::Unchecked},
    {ActionId::ModeToolbars, "action_ModeToolbars", "Toolbars", nullptr, nullptr, nullptr, {MenuId::MenuModes}, {},
     ActionRow::Unchecked},
    {ActionId::ModeMenus, "action_ModeMenus", "Menus", nullptr, nullptr, nullptr, {MenuId::MenuModes}, {},
     ActionRow::Unchecked},
    {ActionId::ModeMenusToolbars, "action_ModeMenusToolbars", "Menus + Toolbars", nullptr, nullptr, nullptr,
     {MenuId::MenuModes}, {}, ActionRow::Unchecked},
    {ActionId::Settings, "action_Settings", "Settings...", "settings_24.png", nullptr, nullptr,
     {TracerGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_Settings_triggered},

    {ActionId::ViewList, "action_ViewList", "View List", "views_24.png", nullptr, nullptr, {ViewsGroup},
     &TracerWindow::on_action_ViewList_triggered, ActionRow::NotCheckable, MenuId::ViewList},
    {ActionId::TileViews, "action_TileViews", "Tile Views", "views_tiled_24.png", nullptr, nullptr,
     {ViewsGroup, ActionRow::AfterSeparator}, &QMdiArea::tileSubWindows},
    {ActionId::TileViewsVertically, "action_TileViewsVertically", "Tile Views Vertically",
     "views_tiled_vertically_24.png", nullptr, nullptr, {ViewsGroup}, &TracerWindow::on_action_TileViewsVertically},
    {ActionId::CascadeViews, "action_CascadeViews", "Cascade Views", "views_cascaded_24.png", nullptr, nullptr,
     {ViewsGroup}, &QMdiArea::cascadeSubWindows},
    {ActionId::FitViews, "action_FitViews", "Fit Views", "view_unwrap_24.png", nullptr, nullptr, {ViewsGroup},
     &TracerWindow::on_action_UnwrapViews_triggered},
    {ActionId::CloseView, "action_CloseView", "Close Active View", "view_close_24.png", nullptr, nullptr,
     {ViewsGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_CloseView_triggered},
    {ActionId::CloseAllViews, "action_CloseAllViews", "Close All Views", "views_close_24.png", nullptr, nullptr,
     {ViewsGroup}, &TracerWindow::on_action_CloseAllViews_triggered},

    {ActionId::ViewNodes, "action_ViewNodes", "View All Project Nodes (Enter)", "nodes_view_24.png", nullptr, nullptr,
     {ProjectGroup}, &TracerWindow::on_action_ViewNodes_triggered},
    {ActionId::CloseProject, "action_CloseProject", "Close Project", "node_area_close_24.png",
     "Close Project (Shift+F4)", "Shift+F4", {ProjectGroup, ActionRow::AfterSeparator},
     &TracerWindow::on_action_CloseProject_triggered},

    // Enter and Ctrl+Enter act through the item tree's key handling.
    {ActionId::ViewNode, "action_ViewNode", "View Node", "node_view_24.png", "View Node (Enter)", nullptr, {NodeGroup},
     &TracerWindow::on_action_ViewNode_triggered},
    {ActionId::ViewNodeApart, "action_ViewNodeApart", "View Node Apart", "node_view_apart_24.png",
     "View Node Apart (Ctrl+Enter)", nullptr, {NodeGroup}, &TracerWindow::on_action_ViewNodeApart_triggered},
    {ActionId::TimingStats, "action_TimingStats", "Timing Statistics", "timing_stats_24.png",
     "Timing Statistics of the current node (Ctrl+T)", "Ctrl+T", {NodeGroup},
     &TracerWindow::on_action_TimingStats_triggered},
    {ActionId::CloseNode, "action_CloseNode", "Close Node", "node_close_24.png", "Close Node (Ctrl+F4)", "Ctrl+F4",
     {NodeGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_CloseNode_triggered},

    {ActionId::ScrollSync, "action_ScrollSync", "Scroll Synchronization", "synchro_24.png",
     "Scroll Synchronization (F8)", "F8", {ViewGroup}, &TracerWindow::on_action_EventChart_Synchro_toggled,
     ActionRow::Checked},
    {ActionId::AxisMode, "action_AxisMode", "Linear Mode", "mode_lin.png", "Linear Mode (F9)", "F9", {ViewGroup},
     &TracerWindow::on_action_EventChart_ToggleMode, ActionRow::NotCheckable, MenuId::AxisMode},
    {ActionId::LinearMode, "action_LinearMode", "Linear Mode", "mode_lin.png", nullptr, nullptr, {MenuId::AxisMode},
     &TracerWindow::on_action_EventChart_LinMode},
    {ActionId::LogMode, "action_LogMode", "Logarithmic Mode", "mode_log.png", nullptr, nullptr, {MenuId::AxisMode},
     &TracerWindow::on_action_EventChart_LogMode},
    {ActionId::Header, "action_Header", "External Header", "external_header.png", "External Header (F10)", "F10",
     {ViewGroup}, &TracerWindow::on_action_EventChart_ToggleHeader, ActionRow::NotCheckable, MenuId::Header},
    {ActionId::InternalHeader, "action_InternalHeader", "Internal Header", "internal_header.png", nullptr, nullptr,
     {MenuId::Header}, &TracerWindow::on_action_EventChart_InternalHeader},
    {ActionId::ExternalHeader, "action_ExternalHeader", "External Header", "external_header.png", nullptr, nullptr,
     {MenuId::Header}, &TracerWindow::on_action_EventChart_ExternalHeader},
    // The zoom keys repeat while held, as every action's shortcut does.
    {ActionId::ZoomIn, "action_ZoomIn", "Zoom In", "zoom_in_24.png", "Zoom In (+)", "+",
     {ViewGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_EventChart_ZoomIn},
    {ActionId::ZoomOut, "action_ZoomOut", "Zoom Out", "zoom_out_24.png", "Zoom Out (-)", "-", {ViewGroup},
     &TracerWindow::on_action_EventChart_ZoomOut},
    {ActionId::ZoomToFit, "action_ZoomToFit", "Zoom to Fit", "zoom_fit_24.png", "Zoom to Fit (F)", "F", {ViewGroup},
     &TracerWindow::on_action_EventChart_ZoomToFit},
    {ActionId::ZoomToSelection, "action_ZoomToSelection", "Zoom to Selection", "zoom_selection_24.png",
     "Zoom to Selection (Z)", "Z", {ViewGroup}, &TracerWindow::on_action_EventChart_ZoomToSelection},
    {ActionId::SetCursorA, "action_SetCursorA", "Set Cursor A", "cursor_a_24.png", "Set Cursor A ([)", "[",
     {ViewGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_EventChart_SetCursorA},
    {ActionId::SetCursorB, "action_SetCursorB", "Set Cursor B", "cursor_b_24.png", "Set Cursor B (])", "]", {ViewGroup},
     &TracerWindow::on_action_EventChart_SetCursorB},
    {ActionId::ClearCursors, "action_ClearCursors", "Clear Cursors", "cursors_clear_24.png", "Clear Cursors (Del)",
     "Del", {ViewGroup}, &TracerWindow::on_action_EventChart_ClearCursors},
    {ActionId::Find, "action_Find", "Find...", "find_24.png", "Find (Ctrl+F)", "Ctrl+F",
     {ViewGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_Find_triggered},
    {ActionId::FindNext, "action_FindNext", "Find Next", "find_next_24.png", "Find Next (F3)", "F3", {ViewGroup},
     &TracerWindow::on_action_FindNext_triggered},
    {ActionId::FindPrevious, "action_FindPrevious", "Find Previous", "find_previous_24.png", "Find Previous (Shift+F3)",
     "Shift+F3", {ViewGroup}, &TracerWindow::on_action_FindPrevious_triggered},
    {ActionId::GoToTime, "action_GoToTime", "Go to Time...", "goto_time_24.png", "Go to Time (Ctrl+Shift+G)",
     "Ctrl+Shift+G", {ViewGroup}, &TracerWindow::on_action_GoToTime_triggered},
    {ActionId::GoToEvent, "action_GoToEvent", "Go to Event...", "goto_event_24.png", "Go to Event (Ctrl+G)", "Ctrl+G",
     {ViewGroup}, &TracerWindow::on_action_GoToEvent_triggered},
    {ActionId::Legend, "action_Legend", "Legend", "legend_24.png", "Legend (Ctrl+L)", "Ctrl+L",
     {ViewGroup, ActionRow::AfterSeparator}, &TracerWindow::on_action_Legend_triggered},

    {ActionId::Help, "action_Manual", "Help Contents", "manual_24.png", "Help Contents (F1)", "F1", {HelpGroup},
     &TracerWindow::on_action_Manual_triggered},
};

// Linear search over the table, by id. Every id has a row, so the returned reference always points
// into ActionRows.
const TracerWindow::ActionRow &TracerWindow::actionRow(ActionId id)
{
    // With about fifty rows this is cheap. Its callers, such as popupCarriedMenu, run on user
    // commands, not in loops.
    return *std::find_if(std::begin(ActionRows), std::end(ActionRows),
                         [id](const ActionRow &row) { return row.id == id; });
}

// The recent lists' menus are made with their lists; every other submenu
// here, each filled with the actions listed in it.
void TracerWindow::createActions()
{
    // These two slots are filled first, so the loop below leaves the recent lists' own menus in
    // place and makes new ones only for the empty slots.
    m_menus[size_t(MenuId::RecentNodes)] = m_recentNodes.menu();
    m_menus[size_t(MenuId::RecentProjects)] = m_recentProjects.menu();
    // Each menu made here is parented to the window, which owns it. Every slot must hold a menu
    // before makeAction runs, because it adds submenu-listed actions straight into them.
    for (QMenu *&submenu : m_menus) {
        if (!submenu)
            submenu = new QMenu(this);
    }
    // makeAction appends to the submenus as it goes, so a submenu's entries appear in table order.
    // For example, the Export menu reads Trace Event JSON, Event List CSV, then Export Image.
    for (const ActionRow &row : ActionRows)
        m_actions[size_t(row.id)] = makeAction(row);
    // A second pass over the finished actions gives each carrying action its submenu.
    for (const ActionRow &row : ActionRows) {
        if (row.carries != MenuId::None)
            action(row.id)->setMenu(menu(row.carries));
    }
    // Picking an entry in a recent list's menu reaches the window through these two connections.
    // The menu-carrying actions' own slots stay connected separately by makeAction.
    connect(m_recentNodes.menu(), &QMenu::triggered, this, &TracerWindow::on_menu_RecentNodes_triggered);
    connect(m_recentProjects.menu(), &QMenu::triggered, this, &TracerWindow::on_menu_RecentProjects_triggered);
    m_recentNodes.load();
    m_recentProjects.load();

    // Being exclusive, checking one mode action unchecks the others.
    m_menuModesGroup = new QActionGroup(this);
    m_menuModesGroup->setExclusive(true);
    // The MenuModes submenu holds only the four mode rows, in table order, which matches the
    // SmartMenu's mode numbering. For example, mode 2 checks Menus.
    const QList<QAction *> modeActions = menu(MenuId::MenuModes)->actions();
    for (QAction *modeAction : modeActions)
        m_menuModesGroup->addAction(modeAction);
    // Needs m_smartMenu already made. A mode outside 0 to 3 leaves all four unchecked. setChecked
    // emits toggled, not triggered, so this does not run the group's slot.
    if (m_smartMenu->mode() >= 0 && m_smartMenu->mode() < modeActions.size())
        modeActions.at(m_smartMenu->mode())->setChecked(true);
    // The mode rows have empty Handlers, so this group signal is their only connection.
    connect(m_menuModesGroup, &QActionGroup::triggered, this, &TracerWindow::on_action_MenuModesGroup_Select_triggered);
}

// Builds one QAction from a row, parented to the window. It lists the action in its submenu, when
// it has one, and connects its handler; group listing is left to createGroups and listGroup.
QAction *TracerWindow::makeAction(const ActionRow &row)
{
    auto *made = new QAction(QString::fromLatin1(row.text), this);
    made->setObjectName(QLatin1String(row.objectName));
    if (row.icon)
        made->setIcon(shellIcon(QLatin1String(row.icon)));
    if (row.toolTip)
        made->setToolTip(QString::fromLatin1(row.toolTip));
    // listFromString splits on "; ", so "Ctrl+N; Ctrl+O" gives two sequences. The first becomes
    // the primary shortcut, and both trigger the action.
    if (row.shortcut)
        made->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.shortcut)));
    // For checkable rows, toggled fires on each change of state, which is what the F5 to F8 rows'
    // bool slots receive.
    if (row.check != ActionRow::NotCheckable) {
        made->setCheckable(true);
        made->setChecked(row.check == ActionRow::Checked);
    }
    // Group-listed rows have menu None and are skipped here. Only submenu rows are placed at this
    // point.
    if (row.listing.menu != MenuId::None) {
        if (row.listing.gap == ActionRow::AfterSeparator)
            menu(row.listing.menu)->addSeparator();
        menu(row.listing.menu)->addAction(made);
    }

    const ActionRow::Handler &handler = row.handler;
    // The order of the tests does not matter, since a Handler has at most one field set.
    if (handler.toggled)
        connect(made, &QAction::toggled, this, handler.toggled);
    else if (handler.triggered)
        connect(made, &QAction::triggered, this, handler.triggered);
    else if (handler.arrange)
        connect(made, &QAction::triggered, m_mdiArea, handler.arrange);
    return made;
}

// Lists every group-listed action in the SmartMenu, in table order, after adding the groups
// themselves.
void TracerWindow::createGroups()
{
    for (const GroupRow &group : GroupRows)
        m_smartMenu->addGroup(group.group, shellIcon(QLatin1String(group.icon)), QString::fromLatin1(group.title));
    // Submenu rows are skipped here, so only actions shown directly in a group reach it. For
    // example, File gets Open Node Tracefile, Follow, a separator, the two recent lists, another
    // separator and Export.
    for (const ActionRow &row : ActionRows) {
        const int group = row.listing.group;
        if (group == ActionRow::NoGroup)
            continue;
        if (row.listing.gap == ActionRow::AfterSeparator)
            m_smartMenu->addGroupSeparator(group);
        m_smartMenu->addGroupAction(group, action(row.id));
    }
    // This disables Views, Project, Node and View, the four rows with shownAtStart false.
    for (const GroupRow &group : GroupRows) {
        if (!group.shownAtStart)
            m_smartMenu->setGroupEnabled(group.group, false);
    }
    showViewGroups(false);
    // Timing Statistics acts on the active view's node too, whether or not
    // the Node group is shown: its key belongs to the window.
    addAction(action(ActionId::TimingStats));
}

// The context menus of project and node items offer their groups.
void TracerWindow::createContextMenus()
{
    // Both menus hold the very QActions the SmartMenu shows, so their enabled and checked states
    // always agree with the tool bars and menus.
    m_projectMenu = new QMenu(this);
    // For example, ViewNodes, a separator, then Close Project.
    listGroup(ProjectGroup, m_projectMenu);
    m_nodeMenu = new QMenu(this);
    listGroup(NodeGroup, m_nodeMenu);
}

// The same walk as createGroups makes, into a plain QMenu. The Node group gives View Node, View
// Node Apart, Timing Statistics, a separator and Close Node.
void TracerWindow::listGroup(int group, QMenu *menu) const
{
    for (const ActionRow &row : ActionRows) {
        if (row.listing.group != group)
            continue;
        if (row.listing.gap == ActionRow::AfterSeparator)
            menu->addSeparator();
        menu->addAction(action(row.id));
    }
}

// Under the action's button in the group's tool bar; in the menus-only
// mode, where no tool bar shows, under the group's menu title.
void TracerWindow::popupCarriedMenu(ActionId id)
{
    // The id must carry a submenu; for any other id, menu(None) gives the menu made for that slot,
    // which holds nothing.
    const ActionRow &row = actionRow(id);
    QMenu *carried = menu(row.carries);
    // The group's tool bar can be null; then only the menu bar or the cursor is left to anchor the
    // popup.
    QToolBar *toolBar = m_smartMenu->groupToolBar(row.listing.group);
    QWidget *button = toolBar ? toolBar->widgetForAction(action(id)) : nullptr;
    // A hidden button, as in a mode without tool bars, would give a meaningless position, so it
    // falls through to the menu bar.
    if (button && button->isVisible()) {
        // popup() returns at once; the submenu then runs on its own, with no modal loop.
        carried->popup(button->mapToGlobal(button->rect().bottomLeft()));
        return;
    }
    QMenu *groupMenu = m_smartMenu->groupMenu(row.listing.group);
    if (menuBar()->isVisible() && groupMenu) {
        // actionGeometry gives the title's rectangle in menu bar coordinates, hence mapToGlobal on
        // the menu bar itself.
        const QRect title = menuBar()->actionGeometry(groupMenu->menuAction());
        carried->popup(menuBar()->mapToGlobal(title.bottomLeft()));
        return;
    }
    // Last resort, at the cursor, when neither a visible button nor a shown menu bar title exists.
    carried->popup(QCursor::pos());
}
