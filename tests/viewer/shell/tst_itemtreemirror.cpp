/*
 * Checks ItemTreeMirror, which keeps items under a root for projects, their nodes, each node's
 * Tasks and Hubs groups and their entries. MirroredWorkspace forwards each opened node to
 * addNode(), as the application does; removing a node or project removes its items, and
 * updateNode() adds items for tasks and hubs first seen in events read later from a followed file.
 * itemFor() and projectItem() map model objects back to items, with the category telling a node
 * apart from its groups, which share one TracerItem.
 */
#include "itemtreemirror.h"
#include "node.h"
#include "project.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <limits>
#include <memory>

using TraceFiles::eventLine;

namespace {

// Tells the mirror of every node it opens, as the application does.
class MirroredWorkspace : public Workspace
{
public:
    // Holds only a reference, so the mirror must outlive the workspace; cleanup() resets the
    // workspace first.
    explicit MirroredWorkspace(ItemTreeMirror &mirror) : m_mirror(mirror) {}

protected:
    // Called by the workspace for a node it accepted; refused files never reach the mirror.
    void nodeOpened(Node *node) override { m_mirror.addNode(node); }

private:
    ItemTreeMirror &m_mirror;
};

// A trace with two events and the standard entities for the given node id; a project refuses a
// second node with the same id.
QByteArray nodeFile(int nodeId)
{
    return TraceFiles::document(eventLine(0, 100, 1, 0x102) + eventLine(0, 200, 1, 0x100),
                                TraceFiles::standardEntities(nodeId));
}

// Each item stores its TracerItem and its category under separate roles in column 0.
TracerItem *itemOf(const QTreeWidgetItem *item)
{
    return item->data(0, TracerItem::ItemRole).value<TracerItem *>();
}

int categoryOf(const QTreeWidgetItem *item)
{
    return item->data(0, TracerItem::CategoryRole).toInt();
}

}

class TestItemTreeMirror : public QObject
{
    Q_OBJECT

private slots:
    // QStandardPaths test mode moves standard locations to test-only directories, away from the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void entriesBecomeItems();
    void refusedNodeHasNoItem();
    void itemsGoWithTheirProjectsAndNodes();
    void followedNodeGainsItems();

private:
    Node *open(const QString &name, const QByteArray &content);

    QTemporaryDir m_dir;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QTreeWidgetItem *m_root = nullptr;
    std::unique_ptr<ItemTreeMirror> m_mirror;
    std::unique_ptr<MirroredWorkspace> m_workspace;
};

void TestItemTreeMirror::init()
{
    m_tree = std::make_unique<QTreeWidget>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_tree->model(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_root = new QTreeWidgetItem(m_tree.get(), QStringList(QStringLiteral("Tessary")));
    m_mirror = std::make_unique<ItemTreeMirror>(m_root);
    m_workspace = std::make_unique<MirroredWorkspace>(*m_mirror);
    // Messages the workspace reports, such as on refused files, are discarded.
    m_workspace->setMessageSink([](const QString &) {});
}

void TestItemTreeMirror::cleanup()
{
    m_workspace.reset();
    m_mirror.reset();
    m_tester.reset();
    m_tree.reset();
}

Node *TestItemTreeMirror::open(const QString &name, const QByteArray &content)
{
    // Writes the file under the temporary directory and opens it; returns nullptr when the
    // workspace refuses it.
    return m_workspace->openNode(TraceFiles::write(m_dir, name, content), Workspace::FROM_TRACER);
}

void TestItemTreeMirror::entriesBecomeItems()
{
    Node *a = open(QStringLiteral("one/a.trace"), nodeFile(2));
    Node *other = open(QStringLiteral("two/c.trace"), nodeFile(1));
    // b opens after a node in another directory, yet joins a's project, which came first.
    Node *b = open(QStringLiteral("one/b.trace"), nodeFile(1));
    QVERIFY(a && b && other);

    // Projects in the order their first node came, nodes in the order opened.
    QCOMPARE(m_root->childCount(), 2);
    QTreeWidgetItem *projectItem = m_root->child(0);
    QCOMPARE(projectItem->text(0), a->project()->path());
    QCOMPARE(categoryOf(projectItem), int(TracerItem::PROJECT));
    QCOMPARE(itemOf(projectItem), a->project());
    QVERIFY(!projectItem->icon(0).isNull());
    QCOMPARE(itemOf(m_root->child(1)), other->project());
    QCOMPARE(projectItem->childCount(), 2);
    QCOMPARE(itemOf(projectItem->child(0)), a);
    QCOMPARE(itemOf(projectItem->child(1)), b);

    QTreeWidgetItem *nodeItem = projectItem->child(0);
    QCOMPARE(nodeItem->text(0), QStringLiteral("[2] Station2"));
    QCOMPARE(categoryOf(nodeItem), int(TracerItem::NODE));
    struct Expected { QTreeWidgetItem *item; const char *text; int category; int children; };
    // Both group items point to the node itself; only their category differs from the node's item.
    for (const Expected &e : {Expected{nodeItem->child(0), "Tasks", TracerItem::TASKS, 4},
                              Expected{nodeItem->child(1), "Hubs", TracerItem::HUBS, 1}}) {
        QCOMPARE(e.item->text(0), QString::fromLatin1(e.text));
        QCOMPARE(categoryOf(e.item), e.category);
        QCOMPARE(itemOf(e.item), a);
        QCOMPARE(e.item->childCount(), e.children);
        QVERIFY(!e.item->icon(0).isNull());
    }
    QTreeWidgetItem *taskItem = nodeItem->child(0)->child(2);
    QCOMPARE(taskItem->text(0), QStringLiteral("Worker"));
    QCOMPARE(categoryOf(taskItem), int(TracerItem::TASK));
    QCOMPARE(itemOf(taskItem), a->tasks().value(2).data());
    QTreeWidgetItem *hubItem = nodeItem->child(1)->child(0);
    QCOMPARE(hubItem->text(0), QStringLiteral("Sema2"));
    QCOMPARE(categoryOf(hubItem), int(TracerItem::HUB));
    QVERIFY(!hubItem->icon(0).isNull());

    // The node and its groups share the item; the category tells them apart.
    QCOMPARE(m_mirror->itemFor(a, TracerItem::HUBS), nodeItem->child(1));
    QCOMPARE(m_mirror->itemFor(b, TracerItem::NODE), projectItem->child(1));
    QCOMPARE(m_mirror->itemFor(a->tasks().value(2).data(), TracerItem::TASK), taskItem);
    QCOMPARE(m_mirror->projectItem(other->project()), m_root->child(1));
    // A node has no item of TASK category, so the lookup yields null.
    QVERIFY(!m_mirror->itemFor(a, TracerItem::TASK));
}

void TestItemTreeMirror::refusedNodeHasNoItem()
{
    QVERIFY(open(QStringLiteral("one/a.trace"), nodeFile(1)));
    // The same node id again, then a file that is no trace in a new directory.
    QVERIFY(!open(QStringLiteral("one/b.trace"), nodeFile(1)));
    // A document that isn't a trace is refused, so its directory gets no project item.
    QVERIFY(!open(QStringLiteral("two/c.trace"), "<other/>"));
    QCOMPARE(m_root->childCount(), 1);
    QCOMPARE(m_root->child(0)->childCount(), 1);
}

void TestItemTreeMirror::itemsGoWithTheirProjectsAndNodes()
{
    Node *a = open(QStringLiteral("one/a.trace"), nodeFile(1));
    Node *b = open(QStringLiteral("one/b.trace"), nodeFile(2));
    QVERIFY(a && b);
    Project *project = a->project();
    // Held elsewhere, as a view holds its nodes.
    const QSharedPointer<Node> held = project->nodes().value(QStringLiteral("b.trace"));

    project->removeNode(a);
    QCOMPARE(m_root->child(0)->childCount(), 1);
    QVERIFY(!m_mirror->itemFor(a, TracerItem::NODE));

    m_workspace->removeProject(project);
    QCOMPARE(m_root->childCount(), 0);
    QVERIFY(!m_mirror->itemFor(held.data(), TracerItem::NODE));
}

// Tasks and hubs that first appear in appended events join the tree after
// the items already there, which stay as they were: expanded, current.
void TestItemTreeMirror::followedNodeGainsItems()
{
    const QByteArray content = nodeFile(1);
    // The closing tag is cut off, so the file ends as a trace still being written and events can
    // be appended to it.
    const qsizetype closing = content.indexOf("    </trace>");
    const QString path = TraceFiles::write(m_dir, QStringLiteral("one/a.trace"), content.left(closing));
    Node *node = m_workspace->openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    QTreeWidgetItem *tasks = m_mirror->itemFor(node, TracerItem::TASKS);
    QTreeWidgetItem *hubs = m_mirror->itemFor(node, TracerItem::HUBS);
    QTreeWidgetItem *worker = m_mirror->itemFor(node->tasks().value(2).data(), TracerItem::TASK);
    QVERIFY(tasks && hubs && worker);
    m_tree->expandAll();
    tasks->setExpanded(false);
    m_tree->setCurrentItem(worker);
    QCOMPARE(tasks->childCount(), 4);
    QCOMPARE(hubs->childCount(), 1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // A switch to undeclared task 6, then a request to undeclared hub 4.
    file.write(eventLine(0, 300, 1, 0x106) + eventLine(1, 310, 0x208, 0x104));
    file.close();
    // qint64's maximum as the limit reads everything appended; at least one event must be read.
    QVERIFY(node->readAppended(std::numeric_limits<qint64>::max()) > 0);
    // The second pass proves updateNode() adds nothing twice and disturbs no expansion or current
    // item.
    for (int pass = 0; pass < 2; ++pass) {
        m_mirror->updateNode(node);
        QCOMPARE(tasks->childCount(), 5);
        QCOMPARE(itemOf(tasks->child(4)), node->tasks().value(6).data());
        QCOMPARE(categoryOf(tasks->child(4)), int(TracerItem::TASK));
        QCOMPARE(hubs->childCount(), 2);
        QCOMPARE(itemOf(hubs->child(1)), node->hubs().value(4).data());
        // The existing task item is kept, not rebuilt, so it stays in place and stays current.
        QCOMPARE(tasks->child(2), worker);
        QCOMPARE(m_tree->currentItem(), worker);
        QVERIFY(!tasks->isExpanded());
        QVERIFY(hubs->isExpanded());
    }
}

QTEST_MAIN(TestItemTreeMirror)
#include "tst_itemtreemirror.moc"
