/*
 * Opens trace files into per-directory projects and reports failures. openNode wraps loadNode: a
 * refusal or load failure thrown as a QString, or an allocation failure, becomes a message to the
 * sink. Only a node that was fully built and added reaches nodeOpened, and a project is created
 * only together with its first node.
 */
#include "workspace.h"

#include "filecheck.h"
#include "project.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <new>

Workspace::Workspace()
    : m_messageSink([](const QString &message) { qWarning("%s", qPrintable(message)); })
{
}

Workspace::~Workspace()
{
    // Drops the workspace's references to every project before any member is destroyed.
    removeAllProjects();
}

void Workspace::setMessageSink(MessageSink sink)
{
    m_messageSink = std::move(sink);
}

Node *Workspace::openNode(const QString &path, int source, Node::Reading reading)
{
    Node *node = nullptr;
    try {
        node = loadNode(path, source, reading);
    } catch (const QString &message) {
        report(message, source);
        return nullptr;
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("Tracefile '%1' is too large to load.").arg(QFileInfo(path).fileName()), source);
        return nullptr;
    }
    // A file that ended early still opens, and the sink is told how many events it held.
    if (node->endedEarly())
        report(TraceReader::endedEarly(node->fileName(), node->eventsInFile()), source);
    nodeOpened(node);
    return node;
}

// The file name is checked before the file is read, the node identifier
// after: only the whole file names it.
Node *Workspace::loadNode(const QString &path, int source, Node::Reading reading)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString directory = info.absoluteDir().absolutePath();
    const QString refusal = FileCheck::traceRefusal(path, fileName);
    if (!refusal.isEmpty())
        throw refusal;

    const QSharedPointer<Project> existing = m_projects.value(directory);
    if (existing) {
        if (existing->hasNode(fileName))
            throw QStringLiteral("Tracefile '%1' already is opened as Node.").arg(fileName);
        // The node is built, reading the file, before its ID is known; if the ID is taken, the
        // throw drops the only reference to the node and leaves the project as it was.
        auto node = QSharedPointer<Node>::create(path, existing.data(), source, loadContext(), reading);
        if (existing->hasNodeId(node->id()))
            throw QStringLiteral("Tracefile '%1' has ID:%2 that already is in use in current project.")
                .arg(fileName)
                .arg(node->id());
        existing->addNode(node);
        return node.data();
    }

    // If the node's construction throws, the new project is never inserted and goes with its last
    // reference.
    auto project = QSharedPointer<Project>::create(directory);
    auto node = QSharedPointer<Node>::create(path, project.data(), source, loadContext(), reading);
    project->addNode(node);
    m_projects.insert(directory, project);
    return node.data();
}

void Workspace::report(const QString &message, int source) const
{
    // Any other source value is silent: the failure is neither logged nor shown.
    if (source == FROM_TRACER || source == FROM_CMDLINE || source == FROM_RECEIVER)
        m_messageSink(message);
}

void Workspace::nodeOpened(Node *)
{
}

void Workspace::removeProject(Project *project)
{
    if (project)
        m_projects.remove(project->path());
}

void Workspace::removeAllProjects()
{
    m_projects.clear();
}
