#pragma once

#include <QTreeWidget>

// The tree of projects and nodes. Context menu, double click and key presses
// go to the main window as signals; the main window decides what they do.
class ItemTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ItemTree(QWidget *parent = nullptr);

signals:
    void itemTree_contextMenu(QContextMenuEvent *event);
    void itemTree_doubleClicked(QMouseEvent *event);
    void itemTree_keyPressed(QKeyEvent *event);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Neither expands nor collapses: a double click means "view this node".
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The main window sees Enter before the tree's own key handling.
    void keyPressEvent(QKeyEvent *event) override;
};
