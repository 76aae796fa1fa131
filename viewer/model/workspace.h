#pragma once

#include "catalog.h"
#include "node.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <functional>

class Project;

// The open projects, one per directory, and what their files are read with:
// the catalogs and the colour sequence. openNode is the one way a trace file
// is opened; it never lets a failure escape, but hands its text to the
// message sink.
class Workspace
{
public:
    // How a file came to be opened; kept in the node.
    enum NodeSource { FROM_TRACER = 0, FROM_CMDLINE = 1, FROM_RECEIVER = 2 };

    // Receives the text of a failed openNode; the default writes a warning
    // to the log.
    using MessageSink = std::function<void(const QString &message)>;

    Workspace();
    virtual ~Workspace();

    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    const Catalog &catalog() const { return m_catalog; }
    // For building a node outside a project; the workspace outlives it.
    LoadContext loadContext() { return {&m_catalog}; }

    // Opens a trace file into the project of its directory, made when it is
    // the first file of that directory, and tells nodeOpened. Returns null
    // after reporting the reason when the file cannot be opened; then
    // nothing has changed. A recording that ended early opens, and the
    // message sink is told so. Following, the node keeps the file open for
    // what its writer appends (Node::readAppended).
    Node *openNode(const QString &path, int source, Node::Reading reading = Node::Reading::WholeFile);
    void removeProject(Project *project);
    const QMap<QString, QSharedPointer<Project>> &projects() const { return m_projects; }

    void setMessageSink(MessageSink sink);
    const MessageSink &messageSink() const { return m_messageSink; }

protected:
    // Closes every project, and with them their nodes.
    void removeAllProjects();
    // Called for each node once it is open and in its project.
    virtual void nodeOpened(Node *node);

private:
    Node *loadNode(const QString &path, int source, Node::Reading reading);
    void report(const QString &message, int source) const;

    Catalog m_catalog;
    // Declared after what the nodes are read with: goes before it.
    QMap<QString, QSharedPointer<Project>> m_projects;
    MessageSink m_messageSink;
};
