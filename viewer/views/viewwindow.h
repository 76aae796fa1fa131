#pragma once

#include <QMdiSubWindow>

// A sub-window of the main window's MDI area. The kind tells the main window
// what the window shows; node views are kind 0.
class ViewWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    enum ViewKind { NodeView = 0 };

    explicit ViewWindow(int viewKind, QWidget *parent = nullptr) : QMdiSubWindow(parent), m_viewKind(viewKind) {}

    int viewKind() const { return m_viewKind; }

public slots:
    virtual void on_action_View_triggered() = 0;

private:
    int m_viewKind;
};
