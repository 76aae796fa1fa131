#pragma once

#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"

#include <QTest>

#include <memory>

// A view of first's project showing first, shown and laid out as on screen,
// kept by the test rather than deleted on close.
inline std::unique_ptr<NodeViewWindow> showView(Node *first)
{
    auto view = std::make_unique<NodeViewWindow>(first->project(), 0);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->resize(900, 500);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        qWarning("view not exposed");
    view->viewNode(first);
    return view;
}
