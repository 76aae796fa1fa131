/*
 * Checks the Tracer's current-item state without a window. A node is opened from a temporary trace
 * file, set as current with a category and two numbers, then cleared. curTracerItem_Changed is
 * expected once per call, carrying the item, the category as an integer and both numbers.
 */
#include "shellfixture.h"

#include "node.h"
#include "tracefiles.h"
#include "tracer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The application object's own state beside its workspace.
class TestTracer : public QObject
{
    Q_OBJECT

private slots:
    void currentItem();

private:
    ShellEnvironment m_environment;
};

void TestTracer::currentItem()
{
    QTemporaryDir dir;
    Tracer tracer;
    Node *node = tracer.openNode(TraceFiles::write(dir, QStringLiteral("a.trace"), nodeDocument(1)),
                                 Tracer::FROM_TRACER);
    QVERIFY(node);
    QSignalSpy changed(&tracer, &Tracer::curTracerItem_Changed);

    tracer.setCurrentItem(node, TracerItem::TASK_EVENT_RANGE, 0, 1);
    QCOMPARE(tracer.currentItem(), node);
    QCOMPARE(tracer.currentCategory(), int(TracerItem::TASK_EVENT_RANGE));
    tracer.setCurrentItem(nullptr, TracerItem::NO_ITEM, -1, -1);
    QVERIFY(!tracer.currentItem());
    QCOMPARE(changed.count(), 2);
    // The first signal carries the node, 9 as its category argument, then 0 and 1 as passed.
    QCOMPARE(changed.first(), (QVariantList{QVariant::fromValue<TracerItem *>(node), 9, 0, 1}));
    // The clearing call is expected to carry 255 as category and -1 for the last number.
    QCOMPARE(changed.last().at(1).toInt(), 255);
    QCOMPARE(changed.last().at(3).toInt(), -1);
}

QTEST_MAIN(TestTracer)
#include "tst_tracer.moc"
