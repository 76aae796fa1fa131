/*
 * Opens each trace through the workspace while a temporary message sink records and echoes every
 * workspace message. On destruction it removes every project the workspace holds, including any
 * opened before it, then restores the earlier sink.
 */
#include "openedtraces.h"

#include "node.h"
#include "project.h"
#include "workspace.h"

#include <QDir>
#include <QIODevice>

OpenedTraces::OpenedTraces(Workspace &workspace, const QStringList &traces, QIODevice &errorOutput)
    : m_workspace(workspace), m_previousSink(workspace.messageSink())
{
    // Every message counts as an error, including ones not caused by a failed open, for as long as
    // this object lives.
    m_workspace.setMessageSink([this, &errorOutput](const QString &message) {
        m_errors.append(message);
        errorOutput.write(message.toUtf8() + '\n');
    });
    for (const QString &trace : traces) {
        Node *node = m_workspace.openNode(QDir::current().absoluteFilePath(trace), Workspace::FROM_CMDLINE);
        if (!node)
            continue;
        m_nodes.append(node);
        // Each project is recorded once, at the position of its first opened node.
        if (!m_projects.contains(node->project()))
            m_projects.append(node->project());
    }
}

OpenedTraces::~OpenedTraces()
{
    // Iterates over a copy of the project list, so removing projects cannot disturb the loop.
    const QList<QSharedPointer<Project>> open = m_workspace.projects().values();
    for (const QSharedPointer<Project> &project : open)
        m_workspace.removeProject(project.data());
    m_workspace.setMessageSink(m_previousSink);
}

QList<Node *> nodesInOpeningOrder(const Project &project, const QList<Node *> &openingOrder)
{
    QList<Node *> nodes;
    for (Node *node : openingOrder) {
        if (node->project() == &project)
            nodes.append(node);
    }
    // Nodes absent from openingOrder follow in the map's order, which is by file name.
    for (const QSharedPointer<Node> &node : project.nodes()) {
        if (!nodes.contains(node.data()))
            nodes.append(node.data());
    }
    return nodes;
}
