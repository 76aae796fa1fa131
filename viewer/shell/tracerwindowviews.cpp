// The main window's commands on node views: placing a node in a view,
// arranging the views, and closing views, nodes and projects. Which view a
// node goes to and how views are numbered is the ViewManager's.
#include "tracerwindow.h"

#include "itemtree.h"
#include "node.h"
#include "project.h"
#include "smartmenu.h"
#include "tracer.h"
#include "viewmanager.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>

// --- Arranging views ---------------------------------------------------------

void TracerWindow::on_action_TileViewsVertically()
{
    m_views->tileVertically();
}

void TracerWindow::on_action_UnwrapViews_triggered()
{
    m_views->fitViews();
}

// --- Placing and numbering views ---------------------------------------------

void TracerWindow::showViewGroups(bool shown)
{
    m_smartMenu->setGroupEnabled(ViewsGroup, shown);
    m_smartMenu->setGroupEnabled(ViewGroup, shown);
    // The exports write the active view.
    action(ActionId::Export)->setEnabled(shown);
    for (QAction *exportAction : menu(MenuId::Export)->actions())
        exportAction->setEnabled(shown);
}

// Not apart: the node joins the first view of its project. Apart: a further
// view, numbered as ViewNumbering says.
void TracerWindow::viewNode(Node *node, bool apart)
{
    if (!node)
        return;
    m_views->viewNode(node, apart);
    showViewGroups(true);
}

void TracerWindow::wireView(NodeViewWindow *view)
{
    menu(MenuId::ViewList)->addAction(view->viewAction());
    connect(view, &NodeViewWindow::viewClosing, this, &TracerWindow::on_viewClosing);
    connect(view, &NodeViewWindow::viewedNodesWasRecounted, this, &TracerWindow::on_view_viewedNodesWasRecounted);
    connect(view, &NodeViewWindow::viewStateChanged, this, &TracerWindow::on_viewStateChanged);
    connect(view, &NodeViewWindow::viewMustBeClosed, this, &TracerWindow::on_viewMustBeClosed);
}

// Runs from the view's destructor: the closing view may still be listed.
void TracerWindow::on_viewClosing(NodeViewWindow *view)
{
    if (view && !m_views->viewClosing(view))
        showViewGroups(false);
}

void TracerWindow::on_viewMustBeClosed(NodeViewWindow *view)
{
    m_views->removeView(view);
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
        if (!m_views->hasViews())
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
    if (!m_views->hasViews())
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
