/*
 * Tests how Workspace groups opened trace files into Projects by directory, which files it refuses
 * and with what message, the tree entries that a project and a node build, and how nodes and
 * projects are removed along with their signals. init() gives each test a fresh RecordingWorkspace
 * whose message sink appends to m_messages. The open() helper calls openNode, keeps the returned
 * node in m_lastNode and hands back only a message produced by that call, so an empty text means
 * the open succeeded. Trace files are written into a QTemporaryDir through the TraceFiles helpers,
 * and nodeFile() yields a valid node with a chosen id.
 */
#include "node.h"
#include "project.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TraceFiles::eventLine;

// Lets a QSignalSpy argument be read back as a Node pointer through QVariant::value, together with
// the qRegisterMetaType call in removeNodeAndProject.
Q_DECLARE_METATYPE(Node *)

namespace {

// Records the nodes it tells of, as the item tree learns of them.
class RecordingWorkspace : public Workspace
{
public:
    // Every node passed to nodeOpened, in order. Tests compare it before and after a refused open
    // to show that the refused node was never announced.
    QList<Node *> opened;

protected:
    void nodeOpened(Node *node) override { opened.append(node); }
};

// Builds a minimal valid trace with two task switches, at 100 and 200, plus the standard entities
// under nodeId. Within one project the id decides whether a file counts as a duplicate.
QByteArray nodeFile(int nodeId)
{
    return TraceFiles::document(eventLine(0, 100, 1, 0x102) + eventLine(0, 200, 1, 0x100),
                                TraceFiles::standardEntities(nodeId));
}

}

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void openFailures_data();
    void openFailures();
    void nodesOfOneDirectoryShareAProject();
    void sameIdInDifferentDirectories();
    void treeEntries();
    void messagesOnlyForKnownSources();
    void removeNodeAndProject();

private:
    QString open(const QString &path, int source = Workspace::FROM_TRACER);

    // Created in init() and destroyed in cleanup(), so no project or node carries over from one
    // test to the next.
    std::unique_ptr<RecordingWorkspace> m_workspace;
    QStringList m_messages;
    // Result of the last openNode call; null when the file was refused.
    Node *m_lastNode = nullptr;
};

void TestProject::init()
{
    m_workspace = std::make_unique<RecordingWorkspace>();
    m_messages.clear();
    m_workspace->setMessageSink([this](const QString &message) { m_messages.append(message); });
}

void TestProject::cleanup()
{
    m_workspace.reset();
}

// Opens a file and returns the message it gave, or an empty text.
QString TestProject::open(const QString &path, int source)
{
    // Comparing counts rather than checking for emptiness lets a test open several files in a row
    // without an earlier message being taken as this call's result.
    const int before = m_messages.size();
    m_lastNode = m_workspace->openNode(path, source);
    if (m_messages.size() == before) {
        return QString();
    }
    return m_messages.last();
}

void TestProject::openFailures_data()
{
    // setup names a scenario that openFailures() sets up: "absent", "twice", or a key of its
    // contents map. A "-known" suffix means a.trace is opened first, so b.trace's directory
    // already has a project.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // A refusal in a new directory leaves no project behind. In a known directory, the existing
    // project keeps only its one node.
    QTest::addColumn<int>("projectsAfter");
    QTest::addColumn<int>("nodesInFirstProject");

    // "absent" is not a key of the contents map, so b.trace is never written.
    QTest::newRow("file does not exist") << "absent" << "Tracefile 'b.trace' is not exist." << 0 << 0;
    QTest::newRow("file is empty") << "empty" << "Tracefile 'b.trace' is empty." << 0 << 0;
    QTest::newRow("already opened") << "twice" << "Tracefile 'a.trace' already is opened as Node." << 1 << 1;
    // b.trace carries id 1, the same id as a.trace, which sits in the same directory.
    QTest::newRow("duplicate identifier")
        << "duplicate" << "Tracefile 'b.trace' has ID:1 that already is in use in current project." << 1 << 1;
    QTest::newRow("parse failure in a new directory")
        << "broken" << "<trace> tag is not found. Parsing has been stopped.\nLine: 1, column: 14" << 0 << 0;
    QTest::newRow("parse failure in a known directory")
        << "broken-known" << "<trace> tag is not found. Parsing has been stopped.\nLine: 1, column: 14" << 1 << 1;
    QTest::newRow("XML error in a new directory")
        << "unclosed" << "Tracefile 'b.trace' can't be read: unclosed token\nLine: 1, column: 14" << 0 << 0;
    const QString notATrace =
        QStringLiteral("Tracefile 'b.trace' is not a trace: it has neither a <node> nor a <trace> element.");
    QTest::newRow("not a trace, in a new directory") << "other-xml" << notATrace << 0 << 0;
    QTest::newRow("not a trace, in a known directory") << "other-xml-known" << notATrace << 1 << 1;
    // The name attribute is 1 << 20 bytes long, well over the 65536-byte limit that the message
    // states.
    QTest::newRow("overlong value in a new directory")
        << "overlong"
        << "Tracefile 'b.trace' can't be read: a tag, text or comment is longer than 65536 bytes\nLine: 1, column: 1"
        << 0 << 0;
}

void TestProject::openFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, projectsAfter);
    QFETCH(int, nodesInFirstProject);

    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeFile(1));
    const QString b = dir.filePath(QStringLiteral("b.trace"));
    const QMap<QString, QByteArray> contents{
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("duplicate"), nodeFile(1)},
        {QStringLiteral("broken"), "<node id=\"5\"><event type=\"0\"/></node>"},
        {QStringLiteral("unclosed"), "<node id=\"5\"><event type=\"0"},
        {QStringLiteral("other-xml"), "<?xml version=\"1.0\"?>\n<list><item id=\"1\" name=\"a\"/></list>\n"},
        {QStringLiteral("overlong"), "<node id=\"5\" name=\"" + QByteArray(1 << 20, 'x') + "\"></node>"},
    };
    QString target = b;
    // chopped(6) strips "-known", so "broken-known" writes the same content as "broken".
    const QString kind = setup.endsWith(QLatin1String("-known")) ? setup.chopped(6) : setup;
    // "twice" reopens a.trace itself. Otherwise b.trace is written only for a known kind, and
    // "absent" leaves it missing.
    if (setup == QLatin1String("twice"))
        target = a;
    else if (contents.contains(kind))
        TraceFiles::write(dir, QStringLiteral("b.trace"), contents.value(kind));
    // These scenarios need a.trace open first, so that the failing file meets an existing node or
    // project.
    if (setup == QLatin1String("twice") || setup == QLatin1String("duplicate") || setup.endsWith(QLatin1String("-known")))
        QCOMPARE(open(a), QString());

    const QList<Node *> toldBefore = m_workspace->opened;
    QCOMPARE(open(target), message);
    // Every refusal returns a null node, whatever its message.
    QVERIFY(!m_lastNode);
    QCOMPARE(m_workspace->projects().size(), projectsAfter);
    // The refused node is told to no one, so the item tree never shows it.
    QCOMPARE(m_workspace->opened, toldBefore);
    // A first project exists only when projectsAfter is non-zero.
    if (projectsAfter) {
        const Project &project = *m_workspace->projects().first();
        QCOMPARE(project.nodes().size(), nodesInFirstProject);
    }
}

void TestProject::nodesOfOneDirectoryShareAProject()
{
    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("a.trace"), nodeFile(1));
    const QString b = TraceFiles::write(dir, QStringLiteral("b.trace2"), nodeFile(2));
    // sub is created so that the path through sub/.. below passes through a real directory. The
    // project must still resolve to dir itself.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(open(a), QString());
    Node *first = m_lastNode;
    QCOMPARE(open(dir.path() + QStringLiteral("/sub/../b.trace2")), QString());
    Node *second = m_lastNode;
    QVERIFY(first && second);

    QCOMPARE(m_workspace->projects().size(), 1);
    Project *project = first->project();
    QCOMPARE(second->project(), project);
    // The project's path is the absolute form of the directory, whichever path spelling opened the
    // node.
    QCOMPARE(project->path(), QDir(dir.path()).absolutePath());
    QCOMPARE(second->directory(), project->path());
    QCOMPARE(project->nodeById(2), second);
    QVERIFY(project->hasNodeId(1));
    QVERIFY(!project->hasNodeId(3));
    // hasNode takes the bare file name, here with the .trace2 extension.
    QVERIFY(project->hasNode(QStringLiteral("b.trace2")));
}

// Two files with the same name and node id in different directories land in two projects, so ids
// only have to be unique within a project.
void TestProject::sameIdInDifferentDirectories()
{
    QTemporaryDir dir;
    const QString a = TraceFiles::write(dir, QStringLiteral("one/Fennic_Node1.trace"), nodeFile(1));
    const QString b = TraceFiles::write(dir, QStringLiteral("two/Fennic_Node1.trace"), nodeFile(1));
    QCOMPARE(open(a), QString());
    QCOMPARE(open(b), QString());
    QCOMPARE(m_workspace->projects().size(), 2);
}

void TestProject::treeEntries()
{
    QTemporaryDir dir;
    QCOMPARE(open(TraceFiles::write(dir, QStringLiteral("a.trace"), nodeFile(1))), QString());
    Node *node = m_lastNode;
    QCOMPARE(m_workspace->opened, QList<Node *>{node});

    // The project entry shows the project path as its text and points at the project itself.
    const TreeEntry project = node->project()->treeEntry();
    QCOMPARE(project.text, node->project()->path());
    QCOMPARE(project.category, int(TracerItem::PROJECT));
    QCOMPARE(project.item, node->project());
    QCOMPARE(project.iconPath, QStringLiteral(":/interface/resources/node_area_16.png"));

    const TreeEntry entry = node->treeEntry();
    // The node's text is "[id] name", taken from the entities written by nodeFile(1).
    QCOMPARE(entry.text, QStringLiteral("[1] Station2"));
    QCOMPARE(entry.category, int(TracerItem::NODE));
    QCOMPARE(entry.item, node);
    QCOMPARE(entry.children.size(), 2);

    // Pairs each group entry with its expected text, category and child count, so the Tasks and
    // Hubs groups are checked the same way. Both groups point at the node rather than at an object
    // of their own.
    struct Expected { TreeEntry entry; const char *text; int category; int children; };
    for (const Expected &e : {Expected{entry.children.at(0), "Tasks", TracerItem::TASKS, 4},
                              Expected{entry.children.at(1), "Hubs", TracerItem::HUBS, 1}}) {
        QCOMPARE(e.entry.text, QString::fromLatin1(e.text));
        QCOMPARE(e.entry.category, e.category);
        QCOMPARE(e.entry.item, node);
        QCOMPARE(e.entry.children.size(), e.children);
    }
    // The Worker task sits at index 2 of the Tasks group and its entry points at the Task object
    // with id 2.
    const TreeEntry &task = entry.children.at(0).children.at(2);
    QCOMPARE(task.text, QStringLiteral("Worker"));
    QCOMPARE(task.category, int(TracerItem::TASK));
    QCOMPARE(task.item, node->tasks().value(2).data());
    const TreeEntry &hub = entry.children.at(1).children.at(0);
    QCOMPARE(hub.text, QStringLiteral("Sema2"));
    QCOMPARE(hub.category, int(TracerItem::HUB));
    QCOMPARE(hub.iconPath, QStringLiteral(":/interface/resources/hub_16.png"));
}

void TestProject::messagesOnlyForKnownSources()
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("absent.trace"));
    // For each of the three listed sources, a missing file gives the same message.
    for (int source : {Workspace::FROM_TRACER, Workspace::FROM_CMDLINE, Workspace::FROM_RECEIVER})
        QCOMPARE(open(absent, source), QStringLiteral("Tracefile 'absent.trace' is not exist."));
    // With a source value outside the three listed ones, no message is given, yet openNode still
    // returns null.
    QCOMPARE(open(absent, 3), QString());
    QVERIFY(!m_lastNode);
}

void TestProject::removeNodeAndProject()
{
    QTemporaryDir dir;
    QCOMPARE(open(TraceFiles::write(dir, QStringLiteral("a.trace"), nodeFile(1))), QString());
    Node *a = m_lastNode;
    QCOMPARE(open(TraceFiles::write(dir, QStringLiteral("b.trace"), nodeFile(2))), QString());
    Project *project = a->project();

    // The runtime registration is needed so QSignalSpy can record the Node pointer argument.
    qRegisterMetaType<Node *>();
    QSignalSpy underRemoving(project, &Project::nodeUnderRemoving);
    QSignalSpy wasRemoved(project, &Project::nodeWasRemoved);
    // removeNode returns the number of nodes left. Passing nullptr removes nothing, emits nothing
    // and returns 2.
    QCOMPARE(project->removeNode(nullptr), 2);
    QCOMPARE(underRemoving.count(), 0);
    QCOMPARE(project->removeNode(a), 1);
    QCOMPARE(underRemoving.count(), 1);
    QCOMPARE(underRemoving.first().first().value<Node *>(), a);
    // nodeWasRemoved carries the removed node's file name as a string, not the node.
    QCOMPARE(wasRemoved.first().first().toString(), QStringLiteral("a.trace"));
    // Removing the last node returns 0, but the project stays in the workspace until removeProject
    // is called.
    QCOMPARE(project->removeNode(project->nodes().first().data()), 0);

    QSignalSpy projectGoing(project, &Project::projectUnderRemoving);
    // A null project is ignored, so the project count stays at 1.
    m_workspace->removeProject(nullptr);
    QCOMPARE(m_workspace->projects().size(), 1);
    m_workspace->removeProject(project);
    // projectUnderRemoving is emitted once, before the workspace drops the project.
    QCOMPARE(projectGoing.count(), 1);
    QVERIFY(m_workspace->projects().isEmpty());
}

QTEST_MAIN(TestProject)
#include "tst_project.moc"
