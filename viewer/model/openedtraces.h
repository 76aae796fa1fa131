#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class Node;
class Project;
class QIODevice;
class Workspace;

// The trace files of a command, opened as the command line opens them:
// each into the project of its directory, a failure told to the error
// output, one line each, the rest opened all the same. While this lives it
// takes the workspace's messages; when it goes, it closes the projects again.
class OpenedTraces
{
public:
    // Relative paths are taken from the working directory.
    OpenedTraces(Workspace &workspace, const QStringList &traces, QIODevice &errorOutput);
    ~OpenedTraces();

    OpenedTraces(const OpenedTraces &) = delete;
    OpenedTraces &operator=(const OpenedTraces &) = delete;

    // In the order their first file was opened.
    const QList<Project *> &projects() const { return m_projects; }
    // Every opened node, in the order opened.
    const QList<Node *> &nodes() const { return m_nodes; }
    const QStringList &errors() const { return m_errors; }
    bool allOpened() const { return m_errors.isEmpty(); }

private:
    Workspace &m_workspace;
    std::function<void(const QString &)> m_previousSink;
    QList<Project *> m_projects;
    QList<Node *> m_nodes;
    QStringList m_errors;
};

// A project's nodes in the order they were opened (openingOrder), those
// missing from it after them in the project's own order.
QList<Node *> nodesInOpeningOrder(const Project &project, const QList<Node *> &openingOrder);
