/*
 * Passes context menu, double click and key events to the main window as signals.
 */
#include "itemtree.h"

ItemTree::ItemTree(QWidget *parent)
    : QTreeWidget(parent)
{
}

void ItemTree::contextMenuEvent(QContextMenuEvent *event)
{
    emit itemTree_contextMenu(event);
}

void ItemTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit itemTree_doubleClicked(event);
}

void ItemTree::keyPressEvent(QKeyEvent *event)
{
    emit itemTree_keyPressed(event);
    // Keeps the tree's own keyboard navigation after the signal.
    QTreeWidget::keyPressEvent(event);
}
