// The main window's chart commands: they act on the active node view (the
// header mode on all views) and keep the axis-mode, header, zoom and scroll
// synchronisation actions showing the state in force.
#include "tracerwindow.h"

#include "eventchart.h"
#include "shellresources.h"
#include "tracer.h"
#include "viewmanager.h"

#include <QAction>
#include <QMdiSubWindow>

// --- Chart commands on the active view ---------------------------------------

void TracerWindow::on_action_EventChart_Synchro_toggled(bool checked)
{
    if (NodeViewWindow *view = currentNodeView())
        view->setScrollSync(checked);
}

void TracerWindow::on_action_EventChart_LinMode()
{
    setAxisMode(true);
}

void TracerWindow::on_action_EventChart_LogMode()
{
    setAxisMode(false);
}

// The active view's axis; the axis-mode action shows it.
void TracerWindow::setAxisMode(bool linear)
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    view->setLinearMode(linear);
    QAction *axisMode = action(ActionId::AxisMode);
    axisMode->setIcon(shellIcon(linear ? QStringLiteral("mode_lin.png") : QStringLiteral("mode_log.png")));
    axisMode->setText(linear ? QStringLiteral("Linear Mode (F9)") : QStringLiteral("Logarythmic Mode (F9)"));
}

// The logarithmic axis is offered only for a view of one node.
void TracerWindow::on_action_EventChart_ToggleMode()
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    if (view->nodeCount() > 1 || !view->isLinearMode())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

void TracerWindow::updateModeActions(NodeViewWindow *view)
{
    if (!view || view != currentNodeView())
        return;
    if (view->nodeCount() > 1) {
        on_action_EventChart_LinMode();
        action(ActionId::LogMode)->setEnabled(false);
        return;
    }
    action(ActionId::LogMode)->setEnabled(true);
    if (view->isLinearMode())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

void TracerWindow::on_action_EventChart_ZoomIn()
{
    zoom(true);
}

void TracerWindow::on_action_EventChart_ZoomOut()
{
    zoom(false);
}

// A zoom that finds nothing to do disables its action; one that succeeds
// makes the other direction possible again.
void TracerWindow::zoom(bool in)
{
    NodeViewWindow *view = currentNodeView();
    if (!view)
        return;
    QAction *done = in ? action(ActionId::ZoomIn) : action(ActionId::ZoomOut);
    QAction *other = in ? action(ActionId::ZoomOut) : action(ActionId::ZoomIn);
    if (!(in ? view->zoomIn() : view->zoomOut()))
        done->setEnabled(false);
    else if (!other->isEnabled())
        other->setEnabled(true);
}

// Fit, zoom to selection and the cursors act on the active view's chart;
// the cursors where the mouse is over it, else in the middle of the view.
void TracerWindow::on_action_EventChart_ZoomToFit()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->zoomToFit();
}

void TracerWindow::on_action_EventChart_ZoomToSelection()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->zoomToSelection();
}

void TracerWindow::on_action_EventChart_SetCursorA()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->placeTimeCursor(TimeCursor::A);
}

void TracerWindow::on_action_EventChart_SetCursorB()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->placeTimeCursor(TimeCursor::B);
}

void TracerWindow::on_action_EventChart_ClearCursors()
{
    if (NodeViewWindow *view = currentNodeView())
        view->chart()->clearTimeCursors();
}

// A new layout or scale may bring the whole axis into view or take it out.
void TracerWindow::on_viewStateChanged(NodeViewWindow::ViewStateItem state)
{
    if (state == NodeViewWindow::MODE_CHANGED)
        return;
    if (NodeViewWindow *view = currentNodeView())
        action(ActionId::ZoomOut)->setEnabled(view->chart()->canZoomOut());
}

void TracerWindow::on_subWindowActivated(QMdiSubWindow *window)
{
    auto *view = qobject_cast<NodeViewWindow *>(window);
    if (!view || view->viewKind() != ViewWindow::NodeView)
        return;
    updateModeActions(view);
    action(ActionId::ZoomOut)->setEnabled(view->chart()->canZoomOut());
    action(ActionId::ScrollSync)->setChecked(view->chart()->scrollSync());
    emit curNode_Changed(view->currentNode(), view);
}

void TracerWindow::on_view_viewedNodesWasRecounted(NodeViewWindow *view)
{
    if (view)
        updateModeActions(view);
}

// --- Header mode, one flag for all views -------------------------------------

void TracerWindow::on_action_EventChart_ToggleHeader()
{
    if (m_tracer.externalHeader())
        on_action_EventChart_InternalHeader();
    else
        on_action_EventChart_ExternalHeader();
}

void TracerWindow::on_action_EventChart_InternalHeader()
{
    setHeaderMode(false);
}

void TracerWindow::on_action_EventChart_ExternalHeader()
{
    setHeaderMode(true);
}

// The header action shows the mode in force.
void TracerWindow::setHeaderMode(bool external)
{
    m_tracer.setExternalHeader(external);
    for (NodeViewWindow *view : nodeViews())
        view->setExternalHeader(external);
    const QString name = external ? QStringLiteral("External Header") : QStringLiteral("Internal Header");
    QAction *header = action(ActionId::Header);
    header->setIcon(shellIcon(external ? QStringLiteral("external_header.png") : QStringLiteral("internal_header.png")));
    header->setText(name);
    header->setToolTip(name + QStringLiteral(" (F10)"));
}
