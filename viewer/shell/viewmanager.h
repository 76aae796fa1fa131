#pragma once

#include <QList>
#include <QObject>

class Node;
class NodeViewWindow;
class Project;
class QMdiArea;
class QWidget;
class Tracer;

// The node views in the main window's MDI area: which view a node is shown
// in, the numbers of one project's views (as ViewNumbering keeps them), how
// the views are arranged and what happens when one goes.
class ViewManager : public QObject
{
    Q_OBJECT

public:
    // Views are made as children of viewParent and shown in area; they
    // follow the tracer's header mode and settings and report their
    // selection to it.
    ViewManager(QMdiArea *area, Tracer &tracer, QWidget *viewParent);

    // The node views, in creation order.
    QList<NodeViewWindow *> nodeViews() const;
    QList<NodeViewWindow *> projectViews(const Project *project) const;
    // The active sub-window when it is a node view; null otherwise.
    NodeViewWindow *currentNodeView() const;
    bool hasViews() const;

    // Not apart: the node joins the first view of its project, which becomes
    // active. Apart, or for a project without a view: a further view, made,
    // shown and announced by viewCreated. Requires a node.
    void viewNode(Node *node, bool apart);

    // Runs from the view's destructor, when the view may still be listed:
    // renumbers the views left of its project. Returns whether any view is
    // left in the area.
    bool viewClosing(NodeViewWindow *view);
    // Takes the view out of the area and deletes it; a maximized view's
    // successor comes forward maximized, as closing a tab would leave it.
    void removeView(NodeViewWindow *view);

    // Each view the area's full width, one above the other.
    void tileVertically();
    // Each view over the whole area.
    void fitViews();

signals:
    // A new view, already shown; whoever wires the window connects it.
    void viewCreated(NodeViewWindow *view);

private:
    NodeViewWindow *createNodeView(Project *project, int viewNumber);

    QMdiArea *m_area;
    Tracer &m_tracer;
    QWidget *m_viewParent;
};
