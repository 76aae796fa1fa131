/*
 * Builds the context menus of a node view's chart rows and event list. Each function returns a new
 * QMenu parented to parent, or null when the clicked place offers nothing. Every action is
 * connected with the menu as its context, so the connections end with the menu, and each action
 * makes its change, then calls the caller's changed callback.
 */
#include "viewmenus.h"

#include "catalog.h"
#include "eventlistmodel.h"
#include "node.h"
#include "rowfilter.h"
#include "viewroot.h"

#include <QMenu>

namespace {

// An id missing from the node's tasks still gives a title, with an empty name, such as "[7] ".
QString taskTitle(const Node &node, qint32 id)
{
    const auto task = node.tasks().value(id);
    return QStringLiteral("[%1] %2").arg(id).arg(task ? task->name() : QString());
}

}

namespace ViewMenus {

QMenu *rowMenu(ViewRoot &root, ViewItem *row, const std::function<void()> &changed, QWidget *parent)
{
    ViewNode *nodeRow = RowFilter::nodeRowOf(row);
    // Node rows themselves, and rows with no node row above them, get no menu.
    if (!row || !nodeRow || row->kind == ViewItem::NODE)
        return nullptr;
    auto *menu = new QMenu(parent);
    // changed is taken by reference here but copied into each slot, so the slots stay valid after
    // rowMenu returns; root and nodeRow are captured by reference and pointer and must outlive the
    // menu.
    const auto add = [menu, &changed](const QString &text, const std::function<void()> &change) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [change, changed] {
            change();
            changed();
        });
    };
    const int kind = row->kind;
    const qint32 id = row->id;
    if (kind == ViewItem::TASK || kind == ViewItem::HUB) {
        add(QStringLiteral("Hide"), [&root, nodeRow, kind, id] { RowFilter::hideRow(root, *nodeRow, kind, id); });
        add(QStringLiteral("Show Only This"),
            [&root, nodeRow, kind, id] { RowFilter::showOnly(root, *nodeRow, kind, id); });
    } else {
        // The label and the new state are fixed when the menu is built: a collapsed group offers
        // Expand, which sets collapsed to false.
        const bool collapsed = RowFilter::isCollapsed(*nodeRow, kind);
        add(collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
            [&root, nodeRow, kind, collapsed] { RowFilter::setCollapsed(root, *nodeRow, kind, !collapsed); });
    }
    menu->addSeparator();
    add(QStringLiteral("Show All"), [&root, nodeRow] { RowFilter::showAll(root, *nodeRow); });
    return menu;
}

QMenu *eventListMenu(EventListModel &model, int row, const std::function<void()> &changed, QWidget *parent)
{
    Node *node = model.node();
    if (!node)
        return nullptr;
    auto *menu = new QMenu(parent);
    // Each action carries a whole filter copied from the filter at menu time, and triggering it
    // replaces whatever filter is set by then.
    const auto add = [menu, &model, &changed](const QString &text, const EventFilter &filter) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [&model, filter, changed] {
            model.setFilter(filter);
            changed();
        });
    };
    // Rows out of range, such as -1, give only Show All Events.
    if (row >= 0 && row < model.rowCount()) {
        const NodeEvent &event = node->events()[std::size_t(model.rows().eventAt(row))];
        const QString task = taskTitle(*node, event.argument4);
        EventFilter hideTask = model.filter();
        // The event's argument4 is used as its task id.
        hideTask.hiddenTasks.insert(event.argument4);
        add(QStringLiteral("Hide Events of Task %1").arg(task), hideTask);
        EventFilter onlyTask = model.filter();
        // Every other task of the node is added to the tasks already hidden; the remove shows the
        // event's own task even if it was hidden before.
        for (auto it = node->tasks().begin(); it != node->tasks().end(); ++it) {
            if (it.key() != event.argument4)
                onlyTask.hiddenTasks.insert(it.key());
        }
        onlyTask.hiddenTasks.remove(event.argument4);
        add(QStringLiteral("Show Only Events of Task %1").arg(task), onlyTask);
        const QString typeName = node->catalog().sysEventInfo(event.type).name;
        EventFilter hideType = model.filter();
        hideType.hiddenTypes.insert(event.type);
        // A type without a name in the catalog is labelled by its number.
        add(QStringLiteral("Hide Events of Type %1").arg(typeName.isEmpty() ? QString::number(event.type) : typeName),
            hideType);
        menu->addSeparator();
    }
    QAction *all = menu->addAction(QStringLiteral("Show All Events"));
    all->setEnabled(!model.filter().isEmpty());
    QObject::connect(all, &QAction::triggered, menu, [&model, changed] {
        model.setFilter({});
        changed();
    });
    return menu;
}

}
