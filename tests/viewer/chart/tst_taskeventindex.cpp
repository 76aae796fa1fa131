/*
 * Checks that an index built from part of a followed trace, then extended with the appended rest,
 * matches an index built afresh from the whole file. The test writes the trace cut after a chosen
 * number of event lines and opens it for following. It builds the first index, appends the
 * remaining bytes, has the node read them and extends the index. It then compares losses, bars,
 * markers and per-task lanes with a fresh index of the same node.
 */
#include "node.h"
#include "taskeventindex.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TraceFiles::eventLine;

namespace {

// Switches between tasks 2 and 3 (task 5 is met only in the second half),
// requests, a packet, a user marker and two losses.
QByteArray mixedEvents()
{
    QByteArray events;
    // Forty events ten time units apart from 100; i % 5 picks one of five cases, so each case
    // occurs eight times.
    for (quint32 i = 0; i < 40; ++i) {
        const quint32 t = 100 + 10 * i;
        switch (i % 5) {
        // For i below 20 the low bits alternate 2 and 3 with parity; from i = 20 on they are 5,
        // e.g. i = 0 gives 0x102, i = 5 gives 0x103, i = 20 gives 0x105.
        case 0: events += eventLine(0, t, 1, 0x100 | (i < 20 ? 2 + i % 2 : 5)); break;
        case 1: events += eventLine(1, t, 0x208, 0x103); break;
        case 2: events += eventLine(6, t, 0x205, 0x10000 | i); break;
        // The last parameter is 15 below the event's own time, e.g. 115 for i = 3 at t = 130.
        case 3: events += eventLine(7, t, i, t - 15); break;
        default: events += eventLine(16, t, 0x20000 | i, i); break;
        }
    }
    return events;
}

// Lists agree only if events, relative times and log positions match element for element; a
// failing QCOMPARE returns from this helper, and the test is still marked failed.
void compare(const TaskEventIndex::List &extended, const TaskEventIndex::List &fresh)
{
    QCOMPARE(extended.events, fresh.events);
    QCOMPARE(extended.relTimes, fresh.relTimes);
    QCOMPARE(extended.logPositions, fresh.logPositions);
}

}

class TestTaskEventIndex : public QObject
{
    Q_OBJECT

private slots:
    void extendedEqualsFresh_data();
    void extendedEqualsFresh();
};

void TestTaskEventIndex::extendedEqualsFresh_data()
{
    QTest::addColumn<int>("firstEvents");
    // The number of event lines kept in the first write; 0 leaves the node with no events when the
    // first index is built.
    QTest::newRow("from nothing") << 0;
    QTest::newRow("from one event") << 1;
    QTest::newRow("from the middle") << 23;
}

// A followed node's index, extended with the events it gained, is the index
// made afresh of all of them: losses apart, the others in their task's lane.
void TestTaskEventIndex::extendedEqualsFresh()
{
    QFETCH(int, firstEvents);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content = TraceFiles::document(mixedEvents());
    // cut starts just past the line holding "<trace ", and each pass of the loop moves it past one
    // more line, so content.left(cut) holds that many event lines.
    qsizetype cut = content.indexOf('\n', content.indexOf("<trace ")) + 1;
    for (int i = 0; i < firstEvents; ++i)
        cut = content.indexOf('\n', cut) + 1;
    const QString path = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), content.left(cut));
    Workspace workspace;
    Node *node = workspace.openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    TaskEventIndex extended(*node);

    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(content.mid(cut));
    file.close();
    // The whole content's size is the file's size after the append.
    node->readAppended(content.size());
    extended.extend(*node);

    const TaskEventIndex fresh(*node);
    // Without this check the comparisons below could pass with both sides empty.
    QCOMPARE(fresh.losses().size(), std::size_t(8));
    compare(extended.losses(), fresh.losses());
    compare(extended.bars(), fresh.bars());
    compare(extended.markers(), fresh.markers());
    // Task 0 is checked along with the tasks the events carry.
    for (qint32 task : {0, 2, 3, 5}) {
        compare(extended.lane(task).bars, fresh.lane(task).bars);
        compare(extended.lane(task).markers, fresh.lane(task).markers);
    }
    // Lane 5 must hold bars, so its comparison is not between two empty lists.
    QVERIFY(fresh.lane(5).bars.size() > 0);
}

QTEST_MAIN(TestTaskEventIndex)
#include "tst_taskeventindex.moc"
