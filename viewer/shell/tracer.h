#pragma once

#include "workspace.h"

#include <QObject>
#include <QSharedPointer>
#include <QStringList>

class HelpLauncher;
class Node;
class NodeViewWindow;
class QApplication;
class TraceFileReceiver;
class TracerItem;
class TracerWindow;

// The viewer's application object, one per process and reachable through
// instance(): the workspace of open projects with their catalogs, and the
// state of the user interface around it: the current item, the header mode
// of all charts, the recent-list limits, the settings broadcast, the
// receiver, the main window and help.
class Tracer : public QObject, public Workspace
{
    Q_OBJECT

public:
    explicit Tracer(QObject *parent = nullptr);
    ~Tracer() override;

    static Tracer *instance();

    TracerItem *currentItem() const { return m_currentItem; }
    int currentCategory() const { return m_currentCategory; }
    void setCurrentItem(TracerItem *tracerItem, int category, int data1, int data2);

    // Creates the receiver and the main window, opens the trace files named
    // on the command line and follows those named to follow.
    bool start(QApplication *application, const QStringList &traceFiles = {}, const QStringList &followFiles = {});
    TraceFileReceiver *receiver() const { return m_receiver.data(); }
    TracerWindow *window() const { return m_window.data(); }
    int recentNodesMaxCount() const { return m_recentNodesMaxCount; }
    int recentProjectsMaxCount() const { return m_recentProjectsMaxCount; }
    // Writes a missing limit as 5, then reads both.
    void readRecentLimits();
    // The header mode of every chart: the header column beside the chart
    // (external) or each row's label on the row (internal).
    bool externalHeader() const { return m_externalHeader; }
    void setExternalHeader(bool external) { m_externalHeader = external; }
    void notifySettingsChanged(const QStringList &changedIds);
    void showHelp(const QByteArray &command);

signals:
    void curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2);
    void settingsUpdatingNotify(const QString &key);
    void curNode_Changed(Node *node, NodeViewWindow *view);
    // A node is open and in its project, however it was opened.
    void nodeAdded(Node *node);

public slots:
    void on_curNode_Changed(Node *node, NodeViewWindow *view) { emit curNode_Changed(node, view); }

private:
    void nodeOpened(Node *node) override;

    TracerItem *m_currentItem = nullptr;
    int m_currentCategory = 255;

    QApplication *m_application = nullptr;
    QSharedPointer<HelpLauncher> m_help;
    QSharedPointer<TraceFileReceiver> m_receiver;
    // Declared last: the window goes first, while the rest is still there.
    QSharedPointer<TracerWindow> m_window;
    int m_recentNodesMaxCount = 5;
    int m_recentProjectsMaxCount = 5;
    bool m_externalHeader = true;
};
