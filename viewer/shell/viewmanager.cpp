/*
 * Keeps the node views of an MDI area: it finds them, puts a node into its project's first view or
 * a further one, renumbers a project's views when one opens apart or closes, and lays the views
 * out. Numbers are read from the views by viewNumbers, changed by ViewNumbering and written back
 * by setViewNumbers, so both lists must keep the same view order. New views are wired to the
 * Tracer when made and announced by viewCreated for the window to wire further.
 */
#include "viewmanager.h"

#include "eventchart.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "tracer.h"
#include "viewnumbering.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Index i of the result is the number of views[i].
QList<int> viewNumbers(const QList<NodeViewWindow *> &views)
{
    QList<int> numbers;
    for (const NodeViewWindow *view : views)
        numbers.append(view->viewNumber());
    return numbers;
}

// Expects numbers to be as long as views; only a view whose number changed gets a setViewNumber
// call.
void setViewNumbers(const QList<NodeViewWindow *> &views, const QList<int> &numbers)
{
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (views.at(i)->viewNumber() != numbers.at(i))
            views.at(i)->setViewNumber(numbers.at(i));
    }
}

}

ViewManager::ViewManager(QMdiArea *area, Tracer &tracer, QWidget *viewParent)
    : QObject(viewParent), m_area(area), m_tracer(tracer), m_viewParent(viewParent)
{
}

QList<NodeViewWindow *> ViewManager::nodeViews() const
{
    QList<NodeViewWindow *> views;
    // Sub-windows that are not node views, and NodeViewWindows of another kind, are skipped.
    for (QMdiSubWindow *window : m_area->subWindowList(QMdiArea::CreationOrder)) {
        auto *view = qobject_cast<NodeViewWindow *>(window);
        if (view && view->viewKind() == ViewWindow::NodeView)
            views.append(view);
    }
    return views;
}

QList<NodeViewWindow *> ViewManager::projectViews(const Project *project) const
{
    QList<NodeViewWindow *> views = nodeViews();
    views.removeIf([project](const NodeViewWindow *view) { return view->project() != project; });
    return views;
}

NodeViewWindow *ViewManager::currentNodeView() const
{
    auto *view = qobject_cast<NodeViewWindow *>(m_area->currentSubWindow());
    return view && view->viewKind() == ViewWindow::NodeView ? view : nullptr;
}

bool ViewManager::hasViews() const
{
    return !m_area->subWindowList().isEmpty();
}

void ViewManager::viewNode(Node *node, bool apart)
{
    const QList<NodeViewWindow *> views = projectViews(node->project());
    // Not apart with no view of the project yet falls through and makes one, numbered 0.
    if (!apart && !views.isEmpty()) {
        views.first()->viewNode(node);
        m_area->setActiveSubWindow(views.first());
        return;
    }
    // Apart on a lone view numbered 0: openApart turns that view into 1 and gives the new view 2;
    // with no view of the project it gives 0.
    ViewNumbering numbering(viewNumbers(views));
    const int number = apart ? numbering.openApart() : 0;
    // The project's existing views take their new numbers before the new view is made.
    setViewNumbers(views, numbering.numbers());

    NodeViewWindow *view = createNodeView(node->project(), number);
    m_area->addSubWindow(view);
    view->viewNode(node);
    view->show();
    emit viewCreated(view);
}

// A view that shows the header mode in force and passes its current node
// and selection to the Tracer; the chart follows the settings broadcast.
NodeViewWindow *ViewManager::createNodeView(Project *project, int viewNumber)
{
    auto *view = new NodeViewWindow(project, viewNumber, m_viewParent);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setExternalHeader(m_tracer.externalHeader());
    connect(view, &NodeViewWindow::tracerItemSelected, &m_tracer, &Tracer::setCurrentItem);
    connect(view, &NodeViewWindow::curNode_Changed, &m_tracer, &Tracer::on_curNode_Changed);
    connect(&m_tracer, &Tracer::settingsUpdatingNotify, view->chart(), &EventChart::on_settingsUpdatingNotify);
    return view;
}

bool ViewManager::viewClosing(NodeViewWindow *view)
{
    // Dropping the closing view from the list gives the right count whether or not the area still
    // lists it.
    QList<QMdiSubWindow *> remaining = m_area->subWindowList();
    remaining.removeAll(view);
    // With nothing left there is no renumbering, and false is returned.
    if (remaining.isEmpty())
        return false;
    QList<NodeViewWindow *> siblings = projectViews(view->project());
    siblings.removeAll(view);
    ViewNumbering numbering(viewNumbers(siblings));
    numbering.close(view->viewNumber());
    setViewNumbers(siblings, numbering.numbers());
    return true;
}

// Taking a maximized view out of the area leaves the view that takes its
// place in its normal state, a small window over the empty tab.
void ViewManager::removeView(NodeViewWindow *view)
{
    // Read before the delete, since the view is gone afterwards.
    const bool wasMaximized = view->isMaximized();
    m_area->removeSubWindow(view);
    delete view;
    const QList<QMdiSubWindow *> remaining = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!wasMaximized || remaining.isEmpty())
        return;
    // After the removal the area may have no active sub-window; the last one in activation-history
    // order is taken then.
    QMdiSubWindow *next = m_area->activeSubWindow() ? m_area->activeSubWindow() : remaining.last();
    m_area->setActiveSubWindow(next);
    next->showMaximized();
}

void ViewManager::tileVertically()
{
    const QList<QMdiSubWindow *> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    // Integer division: a 700-pixel area with 3 views gives each 233 pixels at tops 0, 233 and
    // 466, leaving one row unused.
    const int height = m_area->height() / int(windows.size());
    for (int i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(0, i * height, m_area->width(), height);
}

void ViewManager::fitViews()
{
    for (QMdiSubWindow *window : m_area->subWindowList(QMdiArea::CreationOrder))
        window->setGeometry(0, 0, m_area->width(), m_area->height());
}
