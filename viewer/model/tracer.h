#pragma once

#include "catalog.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class HelpLauncher;
class Node;
class NodeViewWindow;
class Project;
class QApplication;
class QTreeWidgetItem;
class TraceFileReceiver;
class TracerItem;
class TracerWindow;

// The viewer's application object: catalogs, open projects and the current
// item. One instance per process, reachable through instance().
class Tracer : public QObject
{
    Q_OBJECT

public:
    enum NodeSource { FROM_TRACER = 0, FROM_CMDLINE = 1, FROM_RECEIVER = 2 };

    // Receives the text of a failed openNode; the default shows a warning box.
    using MessageSink = std::function<void(const QString &message)>;

    explicit Tracer(QObject *parent = nullptr);
    ~Tracer() override;

    static Tracer *instance();

    const QList<ServiceInfo> &serviceCatalog() const { return m_services; }
    const SysEventInfo &sysEventInfo(qint32 type);
    int sysEventCount() const { return m_sysEvents.size(); }
    NodeService classifyService(qint32 id, const QString &fileName) const;

    // Next value of the colour generator: the same 15-bit sequence on every
    // platform and run, never reseeded.
    int nextRandom();

    Node *openNode(const QString &path, QTreeWidgetItem *treeRoot, int source);
    void removeProject(Project *project);
    const QMap<QString, QSharedPointer<Project>> &projects() const { return m_projects; }

    void setMessageSink(MessageSink sink);

    TracerItem *currentItem() const { return m_currentItem; }
    int currentCategory() const { return m_currentCategory; }
    void setCurrentItem(TracerItem *tracerItem, int category, int data1, int data2);

    // The application shell (viewer/shell): receiver, main window, the files
    // named on the command line (traceFiles), settings broadcast and help.
    bool start(QApplication *application, const QStringList &traceFiles = {});
    TraceFileReceiver *receiver() const { return m_receiver.data(); }
    TracerWindow *window() const { return m_window.data(); }
    int recentNodesMaxCount() const { return m_recentNodesMaxCount; }
    int recentProjectsMaxCount() const { return m_recentProjectsMaxCount; }
    // Writes a missing limit as 5, then reads both.
    void readRecentLimits();
    bool externalHeader() const { return m_externalHeader; }
    void setExternalHeader(bool external) { m_externalHeader = external; }
    void notifySettingsChanged(const QStringList &changedIds);
    void showHelp(const QByteArray &command);

signals:
    void curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2);
    void settingsUpdatingNotify(const QString &key);
    void curNode_Changed(Node *node, NodeViewWindow *view);

public slots:
    void on_curNode_Changed(Node *node, NodeViewWindow *view) { emit curNode_Changed(node, view); }

private:
    void buildServiceCatalog();
    void buildSysEventCatalog();
    Node *loadNode(const QString &path, QTreeWidgetItem *treeRoot, int source);
    void reportFailure(const QString &message, int source) const;

    QList<ServiceInfo> m_services;
    QMap<qint32, SysEventInfo> m_sysEvents;
    QMap<QString, QSharedPointer<Project>> m_projects;
    MessageSink m_messageSink;
    TracerItem *m_currentItem = nullptr;
    int m_currentCategory = 255;
    quint32 m_randomState = 1;

    QApplication *m_application = nullptr;
    QSharedPointer<HelpLauncher> m_help;
    QSharedPointer<TraceFileReceiver> m_receiver;
    // Declared last: the window goes first, while the rest is still there.
    QSharedPointer<TracerWindow> m_window;
    int m_recentNodesMaxCount = 5;
    int m_recentProjectsMaxCount = 5;
    bool m_externalHeader = true;
};
