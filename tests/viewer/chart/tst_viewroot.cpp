/*
 * Tests the chart's row tree and how it aligns node clocks. Nodes enter a ViewRoot through addNode
 * and each becomes a row with Tasks and Hubs children. Rows are numbered depth first, with the
 * root as row 0. Node offsets come from the packet events a sender and a receiver share under one
 * key. The tests cover numbering, labels, null input, the sign of offset estimates, normalizing
 * after a manual shift, resetting to computed offsets, removal and the current-node signal.
 */
#include "chartsetup.h"
#include "node.h"
#include "viewroot.h"

#include <QSignalSpy>

namespace {

// S (node 1) sends a request to R (node 2) under one key: S holds the send
// at relTime 100 and its notification at 400, R the receipt at 1200 and
// its notification at 1300.
constexpr quint32 PacketParam1 = 0x0203;
// All four packet events carry this same parameter pair.
constexpr quint32 PacketParam2 = 0x0005;

QByteArray senderNode()
{
    // The sender's first event is at 1000: the send at 1100 has relTime 100 and the last event at
    // 1500 has relTime 500.
    return nodeFile(1, events({ev(0, 1000, 1, 0x100), ev(4, 1100, PacketParam1, PacketParam2),
                               ev(-4, 1400, PacketParam1, PacketParam2), ev(1, 1500, 0x109, 0x3)}));
}

QByteArray receiverNode(bool withSyncMarker)
{
    // The receiver's first event is at 5000: the receipt at 6200 has relTime 1200 and the last
    // event at 6400 has relTime 1400.
    QByteArray lines = ev(0, 5000, 1, 0x200) + ev(6, 6200, PacketParam1, PacketParam2)
        + ev(-6, 6300, PacketParam1, PacketParam2) + ev(1, 6400, 0x109, 0x3);
    // This event reuses the packet key, which the "sync marker excludes the key" row expects to
    // leave both offsets at 0.
    if (withSyncMarker)
        lines += ev(3, 6500, PacketParam1, PacketParam2);
    return nodeFile(2, lines);
}

}

class TestViewRoot : public QObject
{
    Q_OBJECT

private slots:
    // Registered so that QSignalSpy can store the Node * argument of currentNodeWasChanged.
    void initTestCase() { qRegisterMetaType<Node *>(); }
    void rowNumbering();
    void labels();
    void emptyRoot();
    void offsetsFromPackets_data();
    void offsetsFromPackets();
    void estimateOffsetDirection();
    void nodeWithoutEventsIsSkipped();
    void normalizeAfterDrag();
    void resetRestoresComputedOffsets();
    void removeNode();
    void currentNode();
};

void TestViewRoot::rowNumbering()
{
    LoadedTraces traces;
    const QByteArray entities = "<node id=\"1\" name=\"N\">\n<tasks>\n<task id=\"0\" name=\"Kernel\"/>\n"
                                "<task id=\"1\" name=\"Idle\"/>\n</tasks>\n<hubs>\n<hub id=\"3\" name=\"S\"/>\n</hubs>\n";
    Node *node = traces.open(QStringLiteral("a.trace"), TraceFiles::document(ev(0, 10, 1, 0x100), entities));
    ViewRoot root;
    root.addNode(node);

    // The count is 6, while itemAtRow below finds rows 0 through 6.
    QCOMPARE(ViewItem::visibleRowCount(&root), 6);
    const struct { int row; int kind; qint32 id; } expected[] = {
        {0, ViewItem::ROOT, 0}, {1, ViewItem::NODE, 1}, {2, ViewItem::TASKS, 0}, {3, ViewItem::TASK, 0},
        {4, ViewItem::TASK, 1}, {5, ViewItem::HUBS, 0}, {6, ViewItem::HUB, 3}};
    for (const auto &row : expected) {
        const ViewItem *item = ViewItem::itemAtRow(&root, row.row);
        QVERIFY(item);
        QCOMPARE(item->kind, row.kind);
        QCOMPARE(item->id, row.id);
        QCOMPARE(item->row, row.row);
    }
    // Row 7 lies past the last hub.
    QCOMPARE(ViewItem::itemAtRow(&root, 7), nullptr);
    // The node row has only two children, Tasks and Hubs.
    QCOMPARE(root.child(0)->child(2), nullptr);
    QCOMPARE(root.child(0)->child(1)->childById(3)->row, 6);
    // childById looks up by entity id, not by position; no task has id 7.
    QCOMPARE(root.child(0)->child(0)->childById(7), nullptr);
}

void TestViewRoot::labels()
{
    LoadedTraces traces;
    const QByteArray entities = "<node id=\"4\" name=\"Four\">\n<tasks>\n<task id=\"-1\" name=\"Ghost\"/>\n"
                                "<task id=\"2\" name=\"Worker\"/>\n</tasks>\n<hubs>\n<hub id=\"3\" name=\"Sema\"/>\n"
                                "</hubs>\n";
    Node *node = traces.open(QStringLiteral("a.trace"), TraceFiles::document(ev(0, 10, 1, 0x402), entities));
    ViewRoot root;
    root.addNode(node);
    ViewItem *nodeRow = root.childById(4);
    QCOMPARE(nodeRow->label(), QStringLiteral("[4] Four"));
    QCOMPARE(nodeRow->child(0)->label(), QStringLiteral("Tasks"));
    QCOMPARE(nodeRow->child(1)->label(), QStringLiteral("Hubs"));
    // A negative task id shows "?" in place of its number.
    QCOMPARE(nodeRow->child(0)->childById(-1)->label(), QStringLiteral("[?] Ghost"));
    QCOMPARE(nodeRow->child(0)->childById(2)->label(), QStringLiteral("[2] Worker"));
    QCOMPARE(nodeRow->child(1)->childById(3)->label(), QStringLiteral("[3] Sema"));
    // A ViewNode without a Node shows just its id.
    QCOMPARE(ViewNode(9, nullptr, &root).label(), QStringLiteral("9"));
}

void TestViewRoot::emptyRoot()
{
    ViewRoot root;
    // Null is ignored on add and remove, leaving a root with no children and zero extents.
    root.addNode(nullptr);
    root.removeNode(nullptr);
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.endTime(), 0);
    QCOMPARE(root.endLogPos(), 0);
    QCOMPARE(root.currentNode(), nullptr);
    QCOMPARE(ViewItem::visibleRowCount(&root), 0);
}

void TestViewRoot::offsetsFromPackets_data()
{
    QTest::addColumn<bool>("bothNodes");
    QTest::addColumn<bool>("syncMarker");
    QTest::addColumn<bool>("receiverFirst");
    QTest::addColumn<qint32>("senderOffset");
    QTest::addColumn<qint32>("receiverOffset");
    QTest::addColumn<qint32>("endTime");

    // Alone, a node keeps offset 0 and the axis ends at its last relTime.
    QTest::newRow("one node") << false << false << false << 0 << 0 << 500;
    // S gets offset 1000 and R keeps 0; the axis ends at S's last relTime 500 plus 1000, which
    // beats R's 1400.
    QTest::newRow("sender added first") << true << false << false << 1000 << 0 << 1500;
    // The order in which the nodes are added does not change the offsets.
    QTest::newRow("receiver added first") << true << false << true << 1000 << 0 << 1500;
    // A key that a node also uses for a sync marker tells nothing.
    QTest::newRow("sync marker excludes the key") << true << true << false << 0 << 0 << 1500;
}

void TestViewRoot::offsetsFromPackets()
{
    QFETCH(bool, bothNodes);
    QFETCH(bool, syncMarker);
    QFETCH(bool, receiverFirst);
    QFETCH(qint32, senderOffset);
    QFETCH(qint32, receiverOffset);
    QFETCH(qint32, endTime);

    LoadedTraces traces;
    Node *s = traces.open(QStringLiteral("s.trace"), senderNode());
    Node *r = traces.open(QStringLiteral("r.trace"), receiverNode(syncMarker));
    ViewRoot root;
    // receiverFirst adds R before S; otherwise R is added after S, and only when bothNodes is set.
    if (receiverFirst)
        root.addNode(r);
    root.addNode(s);
    if (bothNodes && !receiverFirst)
        root.addNode(r);

    const auto *sRow = static_cast<ViewNode *>(root.childById(1));
    QCOMPARE(sRow->offset, senderOffset);
    // computedOffset holds the derived value beside offset, which the drag and reset tests change
    // independently.
    QCOMPARE(sRow->computedOffset, senderOffset);
    if (bothNodes)
        QCOMPARE(static_cast<ViewNode *>(root.childById(2))->offset, receiverOffset);
    QCOMPARE(root.endTime(), endTime);
}

void TestViewRoot::estimateOffsetDirection()
{
    LoadedTraces traces;
    Node *s = traces.open(QStringLiteral("s.trace"), senderNode());
    Node *r = traces.open(QStringLiteral("r.trace"), receiverNode(false));
    ViewRoot root;
    // Before any node is added the root gives 0 for the estimate.
    QCOMPARE(root.estimateOffset(*s, *r), 0);
    root.addNode(s);
    root.addNode(r);
    // Swapping the two nodes flips the sign of the estimate.
    QCOMPARE(root.estimateOffset(*s, *r), -1000);
    QCOMPARE(root.estimateOffset(*r, *s), 1000);
}

void TestViewRoot::nodeWithoutEventsIsSkipped()
{
    LoadedTraces traces;
    // Node 3 has no events: added first, it leaves endTime at 0 and it keeps offset 0 afterwards.
    Node *empty = traces.open(QStringLiteral("e.trace"), nodeFile(3, QByteArray()));
    Node *s = traces.open(QStringLiteral("s.trace"), senderNode());
    Node *r = traces.open(QStringLiteral("r.trace"), receiverNode(false));
    ViewRoot root;
    root.addNode(empty);
    QCOMPARE(root.endTime(), 0);
    root.addNode(s);
    root.addNode(r);
    QCOMPARE(static_cast<ViewNode *>(root.childById(3))->offset, 0);
    QCOMPARE(static_cast<ViewNode *>(root.childById(1))->offset, 1000);
    QCOMPARE(root.endTime(), 1500);
    const float lastLogPos = s->events().back().logPos;
    // endLogPos is the sender's last log position shifted by its 1000 offset and converted to
    // qint32.
    QCOMPARE(root.endLogPos(), qint32(lastLogPos + 1000));
}

void TestViewRoot::normalizeAfterDrag()
{
    LoadedTraces traces;
    Node *a = traces.open(QStringLiteral("a.trace"), nodeFile(1, ev(0, 0, 1, 0x100) + ev(1, 700, 0x109, 3)));
    Node *b = traces.open(QStringLiteral("b.trace"), nodeFile(2, ev(0, 0, 1, 0x200) + ev(1, 900, 0x109, 3)));
    ViewRoot root;
    root.addNode(a);
    root.addNode(b);
    auto *aRow = static_cast<ViewNode *>(root.childById(1));
    auto *bRow = static_cast<ViewNode *>(root.childById(2));
    // Moving A to -500 puts it before B; normalizing shifts every offset by +500 so the smallest
    // is 0, leaves computedOffset as derived, and ends the axis at B's 900 + 500 = 1400.
    aRow->offset = -500;
    root.normalizeNodeOffsets();
    QCOMPARE(aRow->offset, 0);
    QCOMPARE(bRow->offset, 500);
    QCOMPARE(aRow->computedOffset, 0);
    QCOMPARE(root.endTime(), 1400);
}

void TestViewRoot::resetRestoresComputedOffsets()
{
    LoadedTraces traces;
    ViewRoot root;
    root.addNode(traces.open(QStringLiteral("s.trace"), senderNode()));
    root.addNode(traces.open(QStringLiteral("r.trace"), receiverNode(false)));
    auto *sRow = static_cast<ViewNode *>(root.childById(1));
    auto *rRow = static_cast<ViewNode *>(root.childById(2));
    sRow->offset = 0;
    rRow->offset = 250;
    // Both manual offsets are replaced by the values computed from the packets: S back to 1000, R
    // back to 0.
    root.resetNodeOffsets();
    QCOMPARE(sRow->offset, 1000);
    QCOMPARE(rRow->offset, 0);
}

void TestViewRoot::removeNode()
{
    LoadedTraces traces;
    Node *s = traces.open(QStringLiteral("s.trace"), senderNode());
    Node *r = traces.open(QStringLiteral("r.trace"), receiverNode(false));
    ViewRoot root;
    root.addNode(s);
    root.addNode(r);
    root.removeNode(s);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(root.childById(1), nullptr);
    QCOMPARE(root.nodeOrder().size(), std::size_t(1));
    auto *rRow = static_cast<ViewNode *>(root.child(0));
    QCOMPARE(rRow->node, r);
    // R moves up to row 1, right under the root; with S gone it keeps offset 0 and the axis ends
    // at R's relTime 1400.
    QCOMPARE(rRow->row, 1);
    QCOMPARE(rRow->offset, 0);
    QCOMPARE(root.endTime(), 1400);
}

void TestViewRoot::currentNode()
{
    LoadedTraces traces;
    Node *s = traces.open(QStringLiteral("s.trace"), senderNode());
    ViewRoot root;
    QSignalSpy spy(&root, &ViewRoot::currentNodeWasChanged);
    root.setCurrentNode(s);
    // Setting the same node again emits nothing, so the spy records one signal.
    root.setCurrentNode(s);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Node *>(), s);
    QCOMPARE(root.currentNode(), s);
}

QTEST_MAIN(TestViewRoot)
#include "tst_viewroot.moc"
